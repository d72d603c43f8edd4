#include "ui/main/zOpeningDialogue.h"

#include <algorithm>
#include <vector>

#include "diagram/zDiagram.h"
#include "diagram/zDiagrams.h"
#include "model/zAttribute.h"
#include "model/zDataDictionary.h"
#include "model/zDomain.h"
#include "model/zEntity.h"
#include "model/zRelationship.h"
#include "project/zProject.h"
#include "utils/zEncoding.h"
#include "utils/zFormat.h"
#include "utils/zNumberText.h"

namespace {

// The converter marks the entity it made of a many-to-many relation so; its
// place is settled here, once the diagram is there.
constexpr const char* kCentreNote = "Center";

void PlaceBetweenRelated(TVELProject& project, TVELEntity& entity, const TVELObjectRefs& relationships) {
  std::vector<TVELEntity*> related;
  for (TVELNamedObject* object : relationships) {
    auto* relationship = dynamic_cast<TVELRelationship*>(object);
    if (relationship == nullptr) continue;
    TVELEntity* other = nullptr;
    if (relationship->GetParentEntity() == &entity) other = relationship->GetChildEntity();
    else if (relationship->GetChildEntity() == &entity) other = relationship->GetParentEntity();
    if (other != nullptr && other != &entity && std::find(related.begin(), related.end(), other) == related.end())
      related.push_back(other);
  }
  TVELDiagram* diagram = project.GetActiveDiagram();
  if (related.size() != 2 || diagram == nullptr) return;
  auto* shape = dynamic_cast<TDGControl*>(diagram->FindObjectByID(entity.ID));
  auto* first = dynamic_cast<TDGControl*>(diagram->FindObjectByID(related[0]->ID));
  auto* second = dynamic_cast<TDGControl*>(diagram->FindObjectByID(related[1]->ID));
  if (shape == nullptr || first == nullptr || second == nullptr) return;
  const TPoint a = first->GetCenter();
  const TPoint b = second->GetCenter();
  shape->SetBounds((a.X + b.X) / 2 - shape->Width / 2, (a.Y + b.Y) / 2 - shape->Height / 2, shape->Width,
                   shape->Height);
  entity.DoChange();
}

void MoveNoteToWarning(TVELNamedObject& object,
                       const std::function<void(TVELNamedObject*, const std::string&)>& warning) {
  if (object.ToDo.empty()) return;
  const std::string note = object.ToDo;
  object.ToDo.clear();
  warning(&object, note);
}

}  // namespace

std::string Version2ConversionText(const std::filesystem::path& file, const std::filesystem::path& backup) {
  return Fmt("The file \"%s\" has the old file format (Varlo v2.x). The file will now be converted. First step in "
             "the conversion is to specify the target DBMS. You only have to do this conversion once.\r\n\r\n"
             "Please note that files saved in Varlo for Zavuradir v6 cannot be opened in previous version of "
             "Varlo.\r\n\r\nA backup of the file in the old format will be created automatically. The backup file "
             "is named \"%s\".",
             PathForMessage(file), PathForMessage(backup));
}

std::string OpeningProgressText(int percent) { return "Opening project..  " + std::to_string(percent) + "%"; }

void FinishConversion(TVELProject& project, const std::string& fileFormat,
                      const std::function<void(TVELNamedObject* object, const std::string& text)>& warning,
                      const std::function<void(const std::string& text)>& info) {
  TVELDataDictionary& model = project.DataDictionary;
  TVELDisplayPreferences& preferences = project.Diagrams.DisplayPreferences;
  if (fileFormat == "20") {
    TVELObjectRefs entities, relationships, domains;
    model.GetEntities(entities);
    model.GetRelationships(relationships);
    model.GetDomains(domains);
    for (TVELNamedObject* object : entities) {
      auto* entity = dynamic_cast<TVELEntity*>(object);
      if (entity == nullptr || entity->ToDo != kCentreNote) continue;
      entity->ToDo.clear();
      PlaceBetweenRelated(project, *entity, relationships);
    }
    for (TVELNamedObject* object : entities)
      if (auto* entity = dynamic_cast<TVELEntity*>(object))
        for (int i = 0; i < entity->Attributes.Count(); ++i) MoveNoteToWarning(*entity->GetAttribute(i), warning);
    for (TVELNamedObject* domain : domains) MoveNoteToWarning(*domain, warning);
    for (TVELNamedObject* relationship : relationships) MoveNoteToWarning(*relationship, warning);
    info("Conversion was successful. You can find the conversion messages in the messages list.");
    info("In the old version of Varlo for Zavuradir, a foreign key was always created after creating a new "
         "relationship. The new version of Varlo is more flexible regarding foreign keys. If you go to the Options "
         "dialog and set the \"Foreign Key Name Conflict Resolution\" option to \"Auto (Re)Name\" then Varlo "
         "behaves the same regarding foreign keys as in the old version.");
    info("In Varlo version 4 and higher you've got many new display preferences. Because you converted an old "
         "file, Varlo will now automatically use the old version's style. You can change this style in the Display "
         "Preferences dialog under menu \"File\".");
    preferences.SetValue("IndicatorBitmaps", "1");
    preferences.SetValue("UseIndicatorLine", "0");
    preferences.SetValue("IndicatorPosition", "0");
    project.Diagrams.ApplyDisplayPreferences();
  }
  if (StrToIntDef(fileFormat, 60) < 60) {
    preferences.SetValue("UseGradient", "1");
    project.Diagrams.ApplyDisplayPreferences();
  }
  info(kConvertedInfo);
}
