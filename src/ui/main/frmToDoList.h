#pragma once
// The to-do list: every object of the active model whose to-do text is not
// blank, in one grid, to read, edit, delete and save as a delimited text
// file. Edits go straight into the objects; there is no undo step.
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/controls/frmSimple.h"

class QPushButton;
class TVELDataDictionary;
class TVELNamedObject;
class TVELXMLGrid;

struct TVELToDoItem {
  int ID = 0;
  std::string ObjectText;
  std::string ToDo;
  TVELNamedObject* Object = nullptr;  // not owned
};

// "<entity>." for what belongs to an entity, the name, " [<type>]".
std::string ToDoObjectText(const TVELNamedObject& object);
// In model order, each entity followed by its attributes, indexes and
// triggers; IDs from 1.
std::vector<TVELToDoItem> CollectToDoItems(const TVELDataDictionary& model);
// The item's row element ("TODOITEM" holding ID, TODO and OBJECT).
std::string ToDoItemXML(const TVELToDoItem& item);
// One line per object with a to-do text: name (after "<entity>."), type and
// to-do text on one line, the delimiter between them, CR LF after each.
std::string ToDoFileText(const TVELDataDictionary& model, std::string_view delimiter);

// Opens the text for editing; returns the new text (the text itself on Cancel).
using TVELEditTextFunction = std::function<std::string(const std::string& text)>;

class TFormToDoList : public TFormSimple {
public:
  TFormToDoList(QWidget* parent, TVELDataDictionary& model, TVELEditTextFunction editText);
  ~TFormToDoList() override;

  TVELXMLGrid* Grid = nullptr;
  QPushButton* bEdit = nullptr;
  QPushButton* bDelete = nullptr;
  QPushButton* bSaveToFile = nullptr;

  const std::vector<TVELToDoItem>& Items() const { return items_; }

  void EditFocused();
  void DeleteFocused();
  void SaveToFile();

protected:
  void FormShow() override;

private:
  TVELToDoItem& FindItem(int id);
  // The item and the focused row go; the focus moves to the row now in its place.
  void RemoveItem(TVELToDoItem& item);
  int FocusedID() const;
  void LoadGrid();

  TVELDataDictionary& model_;
  TVELEditTextFunction editText_;
  std::vector<TVELToDoItem> items_;
};

// The list over the main window, modal, for the active model.
void ShowToDoList(TVELDataDictionary& model, const TVELEditTextFunction& editText);
