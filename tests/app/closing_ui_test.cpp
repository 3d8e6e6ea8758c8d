// Window tests of a close request from the window system (the frame's close button, Alt+F4, the
// window manager's menu): it does what "&Beenden" does, also during card entry.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QWindow>
#include <filesystem>

#include "settings/profile.h"
#include "store/record_file.h"
#include "support/db_builder.h"
#include "support/form_fixture_ui.h"

namespace musik::testing {
namespace {

const char kQuestion[] = "Wollen Sie Klangora Musik beenden?";

class ClosingTest : public FormTest {
 protected:
  CardDatabase OpenAtSecondCard() {
    const CardDatabase db = BuildDatabase(Path("a.MUS"), {{"Adagio", 0}, {"Blues", 1}, {"Chanson", 2}});
    Open(db.mus);
    Click("BitBtn13");
    form->show();
    return db;
  }
  // The close request as the window system sends it to the window.
  bool RequestClose(bool answer) {
    platform.answers.push_back(answer);
    form->windowHandle()->close();
    return !form->isVisible();
  }
};

TEST_F(ClosingTest, ACloseRequestAsksAndJaWritesTheProfileAndEnds) {
  const CardDatabase db = OpenAtSecondCard();
  EXPECT_FALSE(RequestClose(false));
  EXPECT_EQ(platform.Questions(), std::vector<QString>{QString::fromUtf8(kQuestion)});
  EXPECT_FALSE(std::filesystem::exists(kProfileFileName));
  EXPECT_EQ(Counter(), QStringLiteral("2/3"));
  EXPECT_TRUE(ActionEnabled("Beenden1"));

  EXPECT_TRUE(RequestClose(true));
  EXPECT_EQ(ReadProfile(kProfileFileName).mus_path, db.mus);
  EXPECT_EQ(ReadProfile(kProfileFileName).position, 1);
  EXPECT_FALSE(platform.busy);
}

TEST_F(ClosingTest, DuringCardEntryNeinKeepsTheTypedFieldsAndJaEndsWithoutSavingOrWriting) {
  const CardDatabase db = OpenAtSecondCard();
  const std::vector<uint8_t> idx = ReadBytes(db.idx);
  Click("BitBtn9");
  form->Edit1->setText(QStringLiteral("Neue Platte"));
  form->Edit2->setText(QStringLiteral("Tonhaus"));

  EXPECT_FALSE(RequestClose(false));
  EXPECT_EQ(platform.Questions(), std::vector<QString>{QString::fromUtf8(kQuestion)});
  EXPECT_EQ(form->Edit1->text(), QStringLiteral("Neue Platte"));
  EXPECT_EQ(form->Edit2->text(), QStringLiteral("Tonhaus"));
  EXPECT_TRUE(form->BitBtn1->isVisible());
  EXPECT_TRUE(form->Edit1->isEnabled());
  // The entry goes on and can be saved.
  EXPECT_TRUE(ButtonEnabled("BitBtn1"));

  EXPECT_TRUE(RequestClose(true));
  EXPECT_EQ(ReadBytes(db.idx), idx);
  EXPECT_EQ(ReadLastIndex(db), 2);
  EXPECT_FALSE(std::filesystem::exists(kProfileFileName));
}

TEST_F(ClosingTest, BeendenAsksOnceAndAFailedProfileKeepsTheWindowOpen) {
  OpenAtSecondCard();
  platform.answers.push_back(true);
  Trigger("Beenden1");
  EXPECT_EQ(platform.Questions(), std::vector<QString>{QString::fromUtf8(kQuestion)});
  EXPECT_FALSE(form->isVisible());

  // A profile that cannot be written: the error box, and the program goes on.
  platform.Clear();
  form->show();
  std::filesystem::remove(kProfileFileName);
  std::filesystem::create_directory(kProfileFileName);
  EXPECT_FALSE(RequestClose(true));
  EXPECT_EQ(platform.Errors().size(), 1u);
  EXPECT_TRUE(form->isVisible());
}

}  // namespace
}  // namespace musik::testing
