#pragma once
// A new SQLite 3 project in the started main window, its packages in a
// folder of the test's own, with the helpers the package, drop and
// selection tests share: entities placed on the main diagram, packages
// written to their folder, a sub-diagram made through its menu item and the
// project's text for undo checks.
#include <QMimeData>
#include <filesystem>
#include <memory>

#include "diagram/zDiagram.h"
#include "diagram/zDiagrams.h"
#include "model/zAttribute.h"
#include "model/zEntity.h"
#include "model/zPackages.h"
#include "project/zUndo.h"
#include "ui/controls/zDiagramView.h"
#include "ui/editors/frmDiagramProperties.h"
#include "ui/main/zToolWindowDrag.h"
#include "zMainWindowFixture.h"

class DiagramCommandsFixture : public MainWindowFixture {
protected:
  void SetUp() override {
    MainWindowFixture::SetUp();
    AppContext().PackagesBaseFolder = std::filesystem::path(dir_) / "packages";
    window_->OpenProject({});
    ASSERT_NE(Active(), nullptr);
    Extra = [this](QDialog& dialog) {
      Opened.push_back(FromQString(dialog.windowTitle()));
      return Respond && Respond(dialog);
    };
    Seen.clear();
  }
  void TearDown() override {
    MainWindowFixture::TearDown();
    AppContext().PackagesBaseFolder.clear();
  }

  TVELEntity* AddEntity(const std::string& name, int32_t left, int32_t top) {
    auto* entity = dynamic_cast<TVELEntity*>(Active()->AddObjectToDiagram(
        TVELObjectType::Entity, Active()->Diagrams.GetMainDiagram(), left, top, -1, -1));
    entity->SetName(name);
    return entity;
  }
  TVELEntity* Entity(const std::string& name) const {
    return dynamic_cast<TVELEntity*>(Active()->DataDictionary.FindByName(name));
  }
  TVELPackages& Packages() const { return *Active()->DataDictionary.Packages; }
  // A package with the items, written to the target's folder.
  TVELPackage* AddPackage(const std::string& name, const std::vector<std::string>& items) {
    EXPECT_TRUE(Packages().ForceFolder());
    auto package = std::make_unique<TVELPackage>(&Packages());
    package->Name = name;
    package->SetID(Packages().Packages.NewID());
    for (const std::string& itemName : items) package->AddItem()->SetName(itemName);
    TVELPackage* added = Packages().Packages.Add(std::move(package));
    added->SaveToFile();
    window_->BindBrowsers();
    return added;
  }
  static std::vector<std::string> AttributeNames(const TVELEntity& entity) {
    std::vector<std::string> names;
    for (TVELNamedObject* attribute : entity.Attributes) names.push_back(attribute->GetName());
    return names;
  }
  static std::vector<std::string> PackageLinks(const TVELEntity& entity) {
    std::vector<std::string> links;
    for (TVELNamedObject* attribute : entity.Attributes)
      links.push_back(static_cast<TVELAttribute*>(attribute)->GetPackageName());
    return links;
  }
  // A sub-diagram through "New subdiagram...", which becomes the active one.
  TVELDiagram* AddSubDiagram(const std::string& name) {
    auto before = Respond;
    Respond = [name](QDialog& dialog) {
      auto* form = dynamic_cast<TFormDiagramProperties*>(&dialog);
      if (form == nullptr) return false;
      form->eDiagramName->setText(ToQString(name));
      form->bOK->click();
      return true;
    };
    window_->MenuItem("&Diagram/New subdiagram...")->trigger();
    Respond = before;
    return Active()->GetActiveDiagram();
  }
  // The model and diagrams without their last identifiers: an undo keeps
  // those counters, so that no identifier is handed out twice.
  std::string ProjectText() const {
    std::string text = Active()->DataDictionary.SaveToXML() + Active()->Diagrams.SaveToText();
    for (std::size_t start = text.find("<LASTID>"); start != std::string::npos; start = text.find("<LASTID>", start)) {
      const std::size_t end = text.find("</LASTID>", start);
      if (end == std::string::npos) break;
      text.erase(start, end - start);
      ++start;
    }
    return text;
  }
  std::string UndoCaption() const { return FromQString(window_->mnuUndo->text()); }
  void Undo() { window_->UndoLastAction(); }

  // Answers a dialog before the fixture's own answers when it returns true.
  std::function<bool(QDialog&)> Respond;
  std::vector<std::string> Opened;
};
