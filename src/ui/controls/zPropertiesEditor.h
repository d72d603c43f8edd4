#pragma once
// The property panel: named properties of one model object as labelled
// editors in columns and rows. The owner declares the properties once; the
// panel lays itself out for each object, leaving out what does not apply to
// the object's target and closing the gaps, and writes every change back by
// property name when a control is left.
#include <QLabel>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class TVELNamedObject;

enum TPropertiesEditorType : uint8_t {
  petEdit = 1,
  petComboBox = 2,
  petDropDownList = 3,
  petSpinEdit = 4,
  petMemo = 5,
  petFilePicker = 6,
  petButtonEdit = 7,
  petCheckBox = 8,
  petDirectoryPicker = 9,
  petDateTime = 10,
  petDate = 11,
  petTime = 12,
  petPaintBox = 14,
  petImageComboBox = 15,
  petButtonEditEx = 16,
};

struct TEditItem {
  std::string Caption;  // empty for a second editor that needs no caption
  std::string PropertyName;
  std::string Choices;  // comma-separated
  int Row = 1;
  int Column = 1;
  TPropertiesEditorType EditorType = petEdit;
  int Extra = 0;  // the owner's
};

class TPropertiesEditor : public QWidget {
public:
  // The item data of an image combo's entries: the indent (2 per ".").
  static constexpr int kIndentRole = Qt::UserRole + 1;

  explicit TPropertiesEditor(QWidget* parent = nullptr);
  ~TPropertiesEditor() override;

  bool Adding = false;
  std::vector<std::unique_ptr<TEditItem>> Items;
  std::vector<QWidget*> Controls;  // children of the panel, as Items
  std::vector<QLabel*> Labels;     // children of the panel, as Items
  std::string EmptyText = "No object selected.";
  // (panel, object, property name, new text): raising refuses the value.
  std::function<void(TPropertiesEditor* sender, TVELNamedObject* object, const std::string& propertyName,
                     const std::string& newValue)>
      OnBeforeChange;

  void AddProperty(int column, int row, int extra, const std::string& caption, const std::string& propertyName,
                   TPropertiesEditorType editorType, const std::string& choices = {});
  // The owner calls Relayout afterwards.
  void SetObject(TVELNamedObject* object) { object_ = object; }
  TVELNamedObject* GetObject() const { return object_; }
  // Lays out and loads the applicable items; without an object hides every
  // control and shows the empty text.
  void Relayout();
  // True without an object; otherwise the property's state is not "not
  // applicable".
  virtual bool IsPropertyApplicable(const TEditItem& item) const;
  // The panel, then its first visible control.
  void SetFocusToFirstControl();
  // Writes the control's value back: the owner may refuse it first; a
  // changed value lays the panel out again.
  void ControlChanged(QWidget* control);
  // The text shown instead of the controls; empty while an object is set.
  QString Caption() const { return caption_; }
  // The text the control of an item would write back; nullopt when it
  // writes nothing (a list without a choice, a date nobody changed).
  std::optional<std::string> ControlText(int index) const;

protected:
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  QWidget* MakeControl(const TEditItem& item);
  void LoadControl(int index);
  int IndexOfControl(const QObject* control) const;
  TVELNamedObject* object_ = nullptr;
  QString caption_;
  std::vector<bool> touched_;  // date pickers the user changed since loading
  bool loading_ = false;
  bool relayingOut_ = false;
};
