/*
 * Keeps a relationship line's end marks, dash style and captions in step with the model object
 * behind it, and replaces the font stored with a loaded connector by the one in the display
 * preferences. Changed() copies the model's values in first and calls the base version last, so
 * the base works on fresh values. Loading goes base first: the stored text is read, then its font
 * is overridden.
 */
#include "diagram/dgConnectors.h"

#include "elements/zSettingsList.h"
#include "model/zRelationship.h"

namespace {

// Stored connector fonts give way to the diagram's caption font.
void TakeCaptionFont(TDGConnector& connector) {
  const TVELSettingsList* preferences = connector.Panel->GetDisplayPreferences();
  if (preferences == nullptr) return;
  const std::string* font = preferences->FindValue("CaptionFont");
  if (font == nullptr || font->empty()) return;
  // The preference is applied to a copy of the loaded font, so the connector receives the finished
  // font in one assignment.
  TFont caption = connector.Font;
  ApplyFontText(*font, caption);
  // Assigned without a re-route: the loaded bend points stay as stored.
  connector.Font = caption;
}

void SetMarks(TDGConnector& connector, const TVELRelationship& relationship) {
  // Both ends are cleared first because the branches below set marks only under conditions; a
  // cardinality above the tables then shows no stale mark at the to end.
  connector.FromSymbols = 0;
  connector.ToSymbols = 0;
  const auto cardinality = static_cast<int>(relationship.Cardinality);
  if (connector.Notation == 1) {
    if (relationship.RelationshipType == TVELRelationshipType::NonIdentifying && !relationship.MandatoryParent)
      connector.FromSymbols = dgesHollowDiamond;
    static constexpr const char* kLetters[] = {"", "P", "Z", "1"};
    // Cardinality 2 gives a filled dot with "Z", 0 a dot without a letter; from 4 up there is
    // neither, as Changed() has already emptied the letter.
    if (cardinality <= 3) {
      connector.ToSymbols = dgesFilledDot;
      connector.LetterText = kLetters[cardinality];
    }
    return;
  }
  // A mandatory parent with cardinality 1 gets a bar at the from end and a crow's foot with bar at
  // the to end.
  connector.FromSymbols = relationship.MandatoryParent ? dgesBar : dgesOpenCircle;
  static constexpr TDGEndSymbols kChild[] = {dgesCrowsFoot | dgesOpenCircle, dgesCrowsFoot | dgesBar, dgesOpenCircle,
                                             dgesBar, 0};
  if (cardinality <= 4) connector.ToSymbols = kChild[cardinality];
}

}  // namespace

TDGRelationshipConnector::TDGRelationshipConnector(TDGPanel* panel) : TDGConnector(panel) { ElementName = "RELC"; }

void TDGRelationshipConnector::Changed() {
  if (!ChangesEnabled) return;
  if (const auto* relationship = dynamic_cast<const TVELRelationship*>(ModelObject)) {
    LetterText.clear();
    std::string caption, toLabel, nameLabel;
    if (CaptionStyle == 1) {
      caption = relationship->ParentPhrase;
      toLabel = relationship->ChildPhrase;
    } else if (CaptionStyle == 2) {
      nameLabel = relationship->GetName();
    }
    // Invalidated on both sides of the assignment, so the area of the old captions and that of the
    // new ones are repainted; unchanged captions cost no repaint.
    if (caption != CaptionText || toLabel != ToLabelText || nameLabel != NameLabelText) {
      Invalidate();
      CaptionText = caption;
      ToLabelText = toLabel;
      NameLabelText = nameLabel;
      Invalidate();
    }
    Pen.Style = relationship->RelationshipType == TVELRelationshipType::NonIdentifying ? psDash : psSolid;
    if (relationship->RelationshipType != TVELRelationshipType::SubCategory) SetMarks(*this, *relationship);
  }
  TDGConnector::Changed();
}

void TDGRelationshipConnector::LoadProperties(std::string_view text) {
  TDGConnector::LoadProperties(text);
  TakeCaptionFont(*this);
}

TDGSubCategoryConnector::TDGSubCategoryConnector(TDGPanel* panel) : TDGConnector(panel) {
  ElementName = "SUBCATEGORYCONNECTOR";
}

void TDGSubCategoryConnector::LoadProperties(std::string_view text) {
  TDGConnector::LoadProperties(text);
  TakeCaptionFont(*this);
}
