/*
 * Turns an SQL script held in the code into a saved project with a laid-out diagram. The script
 * goes through a scratch file into the data dictionary of a new project, the imported objects get
 * shapes on the main diagram, and the layout places them. Generation settings and the project's
 * descriptive texts follow, and saving comes last. Each step needs the one before it: shapes need
 * imported objects, and the layout needs shapes.
 */
#include "app/zSampleProject.h"

#include <memory>
#include <string>
#include <vector>

#include "dbaccess/zCreateDBConnection.h"
#include "diagram/zDiagram.h"
#include "layout/zSugiyamaLayout.h"
#include "project/zBatchGeneration.h"
#include "project/zProject.h"
#include "utils/zError.h"
#include "utils/zFileUtils.h"
#include "utils/zFormat.h"

namespace {

// Names are plain and none is a reserved word of any shipped target, so the
// scripts need no quoting wherever the sample is generated.
constexpr const char* kShopScript = R"(
CREATE TABLE categories (
  category_id INTEGER NOT NULL,
  parent_category_id INTEGER,
  category_name VARCHAR(60) NOT NULL,
  CONSTRAINT pk_categories PRIMARY KEY (category_id),
  CONSTRAINT fk_categories_parent FOREIGN KEY (parent_category_id) REFERENCES categories (category_id)
);

CREATE TABLE customers (
  customer_id INTEGER NOT NULL,
  email VARCHAR(120) NOT NULL,
  full_name VARCHAR(80) NOT NULL,
  created_on DATE,
  CONSTRAINT pk_customers PRIMARY KEY (customer_id),
  CONSTRAINT uq_customers_email UNIQUE (email)
);

CREATE TABLE products (
  product_id INTEGER NOT NULL,
  category_id INTEGER NOT NULL,
  product_name VARCHAR(80) NOT NULL,
  unit_price NUMERIC(10,2) NOT NULL,
  CONSTRAINT pk_products PRIMARY KEY (product_id),
  CONSTRAINT fk_products_category FOREIGN KEY (category_id) REFERENCES categories (category_id),
  CONSTRAINT ck_products_price CHECK (unit_price >= 0)
);

CREATE TABLE orders (
  order_id INTEGER NOT NULL,
  customer_id INTEGER NOT NULL,
  placed_on DATE NOT NULL,
  order_state VARCHAR(20) DEFAULT 'open' NOT NULL,
  CONSTRAINT pk_orders PRIMARY KEY (order_id),
  CONSTRAINT fk_orders_customer FOREIGN KEY (customer_id) REFERENCES customers (customer_id)
);

CREATE TABLE order_lines (
  order_id INTEGER NOT NULL,
  line_no INTEGER NOT NULL,
  product_id INTEGER NOT NULL,
  quantity INTEGER NOT NULL,
  unit_price NUMERIC(10,2) NOT NULL,
  CONSTRAINT pk_order_lines PRIMARY KEY (order_id, line_no),
  CONSTRAINT fk_order_lines_order FOREIGN KEY (order_id) REFERENCES orders (order_id) ON DELETE CASCADE,
  CONSTRAINT fk_order_lines_product FOREIGN KEY (product_id) REFERENCES products (product_id),
  CONSTRAINT ck_order_lines_quantity CHECK (quantity > 0)
);

CREATE INDEX ix_products_category ON products (category_id);
CREATE INDEX ix_orders_customer ON orders (customer_id);

CREATE VIEW order_totals AS
SELECT o.order_id, o.customer_id, SUM(l.quantity * l.unit_price) AS order_total
FROM orders o JOIN order_lines l ON l.order_id = o.order_id
GROUP BY o.order_id, o.customer_id;
)";

// Puts every control of the diagram into one group, so the layout arranges the whole diagram and
// not a selection.
void LayOut(TVELDiagram& diagram) {
  TVELSugiyamaLayout layout(&diagram);
  TDGControlsList group(&diagram);
  for (TDGControl* control : diagram.Controls()) group.Items.push_back(control);
  layout.ExecuteLayout(group);
}

}  // namespace

void BuildSampleProject(const std::filesystem::path& fileName) {
  // A name of its own: the temporary folder is shared by every instance.
  const std::filesystem::path scratch = CreateFreeNumberedFile(GetTempFolder(), "online-shop-sample", ".sql");
  // The import takes a file name, not text, so the script has to be on disk before ImportSQLFile
  // runs.
  SaveTextToFile(kShopScript, scratch);
  TVELProjects projects;
  TVELProject* project = projects.NewProject();
  project->DataDictionary.SetTargetDBMS("sqlite3");
  TStringList messages;
  // The scratch file is removed on both ways out of the import: here before the exception goes on
  // unchanged to the caller, and below after a normal return.
  try {
    ImportSQLFile(project->DataDictionary, nullptr, scratch.string(), nullptr, &messages);
  } catch (...) {
    std::filesystem::remove(scratch);
    throw;
  }
  std::filesystem::remove(scratch);

  TVELDiagram* main = project->Diagrams.AddMainDiagram();
  std::vector<int32_t> added;
  // Shapes have to exist before LayOut runs, because it gathers just the controls the diagram
  // holds at that moment.
  project->AddMissingShapes(main, added);
  LayOut(*main);
  // The state a load leaves the model in, so that opening the sample changes nothing.
  PrepareOpenedProject(*project, {}, [] { return false; });

  // The DBID set below repeats the target given to the dictionary above; a change of target has to
  // be made in both places.
  TVELProjectSettings& settings = project->Settings;
  project->SetProjectName("Online shop");
  project->SetProjectDescription("Customers, their orders and the products they buy, by category.");
  project->SetAuthor("Varlo sample");
  // Without a folder the scripts land where the generation runs.
  settings.GenDB_DBParams.SetValue("DBID", "sqlite3");
  settings.GenDB_DBParams.SetValue("SQLCREATEFILE", "online-shop.sql");
  settings.GenDB_DBParams.SetValue("SQLDROPFILE", "online-shop-drop.sql");
  settings.GenDB_Options.SetValue("ARCHIVEMODEL", "0");
  settings.GenDB_Options.SetValue("CHECKMODEL", "1");
  // Save takes no path, so the file name has to be set first.
  project->SetFileName(fileName);
  // Save reports failure through its result; the exception makes it reach the caller the same way
  // as a failed import.
  if (!project->Save()) throw EVELError(Fmt("\"%s\" not saved.", fileName.string()));
}
