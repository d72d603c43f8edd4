-- The repository tables in PostgreSQL. Run it on an empty database as the
-- owner of the repository; the program fills the settings it needs on its
-- first connection.
CREATE TABLE vlzrepo_settings (
  settingname VARCHAR(100) NOT NULL PRIMARY KEY,
  settingvalue TEXT
);

CREATE TABLE vlzrepo_users (
  username VARCHAR(100) NOT NULL PRIMARY KEY,
  userpassword TEXT,
  userrights TEXT,
  defaultpermission VARCHAR(50),
  lastlogindate VARCHAR(19)
);

CREATE TABLE vlzrepo_projects (
  projectfilename VARCHAR(255) NOT NULL PRIMARY KEY,
  projectname VARCHAR(255) NOT NULL UNIQUE,
  projectdescription TEXT,
  latestversion INTEGER NOT NULL DEFAULT 0,
  lockedby VARCHAR(100),
  lockeddate VARCHAR(19),
  varloversionnumber VARCHAR(20),
  lastupdateby VARCHAR(100),
  lastupdatedate VARCHAR(19)
);

CREATE TABLE vlzrepo_projectversions (
  prv_projectfilename VARCHAR(255) NOT NULL,
  versionnumber INTEGER NOT NULL,
  commitdate VARCHAR(19),
  prv_username VARCHAR(100),
  projectdata BYTEA,
  changecomment TEXT,
  varloversionnumber VARCHAR(20),
  PRIMARY KEY (prv_projectfilename, versionnumber)
);

-- No key: a user may have more than one row for a project; the first counts.
CREATE TABLE vlzrepo_permissions (
  prm_projectfilename VARCHAR(255) NOT NULL,
  prm_username VARCHAR(100) NOT NULL,
  permission VARCHAR(50)
);
