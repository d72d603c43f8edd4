#pragma once
// A generic check list: a caption, an information text and items in; the
// checked items out.
#include <string>

#include "ui/controls/frmSTD.h"
#include "utils/zStringUtils.h"

class QLabel;
class TCheckListView;

class TFormCheckBoxList : public TFormSTDDialog {
public:
  TFormCheckBoxList(QWidget* parent, const std::string& caption, const std::string& information,
                    const TStringList& items);

  QLabel* lInformation = nullptr;
  TCheckListView* lbItems = nullptr;

  // In list order.
  TStringList CheckedItems() const;
};

// On OK the out list holds the checked items in list order and true is
// returned; on Cancel it is left as it was.
bool ShowCheckBoxList(const std::string& caption, const std::string& information, const TStringList& items,
                      TStringList& checked);
