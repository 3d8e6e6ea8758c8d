// The session manager's end of the session, as Qt hands it to the program (a Quit event while
// the main window is shown): it starts the end without a question instead of closing the windows.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>

#include "app/session_end_ui.h"
#include "support/form_fixture_ui.h"

namespace musik::testing {
namespace {

class SessionEndTest : public FormTest {};

TEST_F(SessionEndTest, AQuitFromOutsideWhileTheWindowIsShownStartsTheEndWithoutQuestion) {
  EndWithoutQuestionAtSessionEnd(*form);
  form->show();
  EXPECT_FALSE(form->EndingWithoutQuestion());
  QEvent quit(QEvent::Quit);
  // Taken by the program: Qt does not go on to close the windows.
  EXPECT_TRUE(QCoreApplication::sendEvent(qApp, &quit));
  EXPECT_TRUE(form->EndingWithoutQuestion());
  EXPECT_TRUE(form->isVisible());
  EXPECT_TRUE(platform.Questions().empty());
  // The end itself runs from the event loop, which this test does not enter; the window goes
  // with the fixture, and with it what the end had queued.
}

}  // namespace
}  // namespace musik::testing
