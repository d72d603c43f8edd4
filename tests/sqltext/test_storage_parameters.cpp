#include <gtest/gtest.h>

#include <utility>

#include "sqltext/zStorageParameters.h"

// Storage parameters join the one WITH list of a table's options, in the
// place the statement's grammar gives them, whatever else the options hold.
TEST(StorageParameters, JoinTheOptions) {
  struct Case {
    const char* options;
    const char* parameters;
    bool reset;
    const char* result;
  };
  const Case cases[] = {
      {"", "fillfactor=95", false, "WITH (fillfactor=95)"},
      {"WITHOUT OIDS", "fillfactor=95", false, "WITH (fillfactor=95)"},
      {"without  oids TABLESPACE ts", "fillfactor=95", false, "WITH (fillfactor=95) TABLESPACE ts"},
      {"INHERITS (p)", " fillfactor = 95 ,autovacuum_enabled=false ", false,
       "INHERITS (p) WITH (fillfactor = 95, autovacuum_enabled=false)"},
      {"INHERITS (p) TABLESPACE \"With Space\"", "fillfactor=95", false,
       "INHERITS (p) WITH (fillfactor=95) TABLESPACE \"With Space\""},
      {"ON COMMIT DELETE ROWS", "fillfactor=95", false, "WITH (fillfactor=95) ON COMMIT DELETE ROWS"},
      {"INCLUDE (n) WHERE (id > 0)", "fillfactor=50", false, "INCLUDE (n) WITH (fillfactor=50) WHERE (id > 0)"},
      // A name already there takes the new value in its place; others follow.
      {"WITH (fillfactor=70, autovacuum_enabled=true)", "FILLFACTOR=60, toast.autovacuum_enabled=false", false,
       "WITH (FILLFACTOR=60, autovacuum_enabled=true, toast.autovacuum_enabled=false)"},
      {"WITH (fillfactor=70)  TABLESPACE ts", "fillfactor=70", false, "WITH (fillfactor=70)  TABLESPACE ts"},
      {"WITH (fillfactor=70, user_catalog_table=true)", "fillfactor", true, "WITH (user_catalog_table=true)"},
      {"INHERITS (p) WITH (fillfactor=70)", "fillfactor", true, "INHERITS (p)"},
      {"WITH (fillfactor=70) TABLESPACE ts", "fillfactor", true, "TABLESPACE ts"},
      {"WITHOUT OIDS", "fillfactor", true, "WITHOUT OIDS"},
      {"ENGINE=InnoDB", "", false, "ENGINE=InnoDB"},
      // Words inside parentheses and quotes are no clauses of the options.
      {"INHERITS (\"with\", \"on\")", "fillfactor=80", false, "INHERITS (\"with\", \"on\") WITH (fillfactor=80)"},
      {"WITH (fillfactor=70)", "autovacuum_vacuum_scale_factor='0.1, 0.2'", false,
       "WITH (fillfactor=70, autovacuum_vacuum_scale_factor='0.1, 0.2')"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(WithStorageParameters(c.options, c.parameters, c.reset), c.result)
        << c.options << " + " << c.parameters << (c.reset ? " (reset)" : "");
}

// The server keeps a parameter as name=value, whatever the script's
// spelling: options that mean the same compare alike.
TEST(StorageParameters, InTheServersForm) {
  const std::pair<const char*, const char*> cases[] = {
      {"WITH (fillfactor='95')", "WITH (fillfactor=95)"},
      {"WITH (FillFactor = 95 , Autovacuum_Enabled=OFF, toast.autovacuum_enabled)",
       "WITH (fillfactor=95, autovacuum_enabled=off, toast.autovacuum_enabled=true)"},
      {"WITH (autovacuum_vacuum_scale_factor='0.05', \"fillfactor\"=90)",
       "WITH (autovacuum_vacuum_scale_factor=0.05, fillfactor=90)"},
      {"WITH (a='It''s Two', b='')", "WITH (a='It''s Two', b='')"},
      {"INHERITS (p) WITHOUT OIDS TABLESPACE ts", "INHERITS (p) TABLESPACE ts"},
      {"INHERITS (p) without oids", "INHERITS (p)"},
      {"WITHOUT OIDS", ""},
      {"INCLUDE (n) WITH (fillfactor='50') WHERE (id > 0)", "INCLUDE (n) WITH (fillfactor=50) WHERE (id > 0)"},
      {"ENGINE=InnoDB", "ENGINE=InnoDB"},
  };
  for (const auto& [options, server] : cases) {
    EXPECT_EQ(StorageParametersInServerForm(options), server) << options;
    EXPECT_EQ(StorageParametersInServerForm(server), server) << server;
  }
}
