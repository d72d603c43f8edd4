#pragma once
// The check every editor test makes of a refused OK: the window stays open
// and the last thing shown carries the message.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDialog>
#include <QtTest/QTest>
#include <string>

#include "zUiTestSupport.h"

inline void ExpectOkRefused(QDialog& form, QAbstractButton* ok, const TRecordingUiPrompter& prompter,
                            const std::string& message) {
  QTest::mouseClick(ok, Qt::LeftButton);
  EXPECT_TRUE(form.isVisible()) << message;
  ASSERT_FALSE(prompter.Log.empty()) << message;
  EXPECT_NE(prompter.Log.back().find(message), std::string::npos) << prompter.Log.back();
}
