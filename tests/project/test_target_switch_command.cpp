// The switch of a model to another target as the Dictionary menu runs it:
// all or nothing, its messages once.
#include <gtest/gtest.h>

#include "model/zAttribute.h"
#include "model/zEntity.h"
#include "project/zTargetSwitch.h"
#include "utils/zError.h"
#include "zProjectCommandTest.h"
#include "zTestHelpers.h"

namespace {

class TargetSwitchCommand : public TProjectCommandTest {
protected:
  TargetSwitchCommand() {
    auto* entity = model_.AddObject<TVELEntity>(true);
    entity->SetName("E");
    for (const char* type : {"VARCHAR", "XML"}) {
      auto* attribute = entity->AddChild<TVELAttribute>(false);
      attribute->Name = std::string("C_") + type;
      attribute->DataType->SetDataType(type);
    }
    model_.OnMessage = messages_.Event();
  }
  TMessageCollector messages_;
};

}  // namespace

// A target that cannot be loaded is refused before anything changes: the
// project text is the one before, byte for byte, and the model keeps its
// target; the current target is refused with its message.
TEST_F(TargetSwitchCommand, FailedSwitchLeavesTheModelAsItWas) {
  const std::string before = Text();
  for (const char* id : {"nosuchtarget", "full"}) {
    SCOPED_TRACE(id);
    EXPECT_NE(ErrorOf([&] { SwitchModelTarget(model_, id); }), "(no error)");
    EXPECT_EQ(model_.GetTargetDBMSId(), "full");
    EXPECT_EQ(Text(), before);
  }
  EXPECT_EQ(ErrorOf([&] { SwitchModelTarget(model_, "full"); }),
            "Selected target DBMS is already the current target DBMS.");
}

// A switch that succeeds converts the model once: its Warnings come once,
// not also from the trial run on the copy.
TEST_F(TargetSwitchCommand, SwitchConvertsAndSpeaksOnce) {
  SwitchModelTarget(model_, "collate");
  EXPECT_EQ(model_.GetTargetDBMSId(), "collate");
  const TVELEntity* entity = model_.FindEntity("E");
  ASSERT_NE(entity, nullptr);
  EXPECT_EQ(static_cast<const TVELAttribute*>(entity->Attributes.FindByName("C_XML"))->DataType->DataType,
            "SHORTTEXT");
  EXPECT_EQ(messages_.Texts(),
            std::vector<std::string>{"No exact match found for source data type \"XML\". Overall default data type "
                                     "will be used:\"SHORTTEXT\"."});
}
