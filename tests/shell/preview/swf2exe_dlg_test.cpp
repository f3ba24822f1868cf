#include "shell/widgets/swf2exe_dlg.h"

#include "dialogs/widgets/message_box.h"
#include "platform/profile.h"
#include "player/projector_block.h"
#include "support/gui/gui_program.h"
#include "support/scoped_profile.h"
#include "support/swf_handmade.h"
#include "support/temp_dir.h"
#include "support/widget_test_app.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>

#include <gtest/gtest.h>

namespace kv {
namespace {

class Swf2exeTest : public ::testing::Test {
protected:
    Swf2exeTest()
    {
        kvtest::widgetTestApp();
        m_previousBox = SetMessageBoxFunction([this](QWidget*, const std::string& text, unsigned) {
            m_boxes.push_back(text);
            return m_answer;
        });
        kvtest::writeBytes(m_dir / "kvplayer", { 0x7F, 'E', 'L', 'F' });
        kvtest::writeBytes(m_dir / "intro.swf",
            kvtest::swfMovie(kvtest::concat({ kvtest::swfTag(1), kvtest::swfTag(0) }), 1));
    }
    ~Swf2exeTest() override { SetMessageBoxFunction(m_previousBox); }

    CSwf2exe* dialog()
    {
        m_dialog
            = std::make_unique<CSwf2exe>(m_dir / "kvplayer", nullptr, [this](const std::filesystem::path& p) {
                  m_started.push_back(p);
                  return true;
              });
        return m_dialog.get();
    }

    kvtest::TempDir m_dir;
    kvtest::ScopedProfile m_profile;
    MessageBoxFunction m_previousBox;
    std::vector<std::string> m_boxes;
    int m_answer = 6; // IDYES
    std::vector<std::filesystem::path> m_started;
    std::unique_ptr<CSwf2exe> m_dialog;
};

// The dialog says what it makes on this system: a projector, a program file.
TEST_F(Swf2exeTest, TheDialogNamesAProjectorProgram)
{
    CSwf2exe* d = dialog();
    EXPECT_EQ(d->windowTitle(), QStringLiteral("Make a projector"));
    QStringList labels;
    for (const QLabel* label : d->findChildren<QLabel*>())
        labels << label->text();
    EXPECT_TRUE(labels.contains(QStringLiteral("Program file:"))) << labels.join(' ').toStdString();
    EXPECT_FALSE(labels.join(' ').contains(QLatin1String("EXE"))) << labels.join(' ').toStdString();

    // The save dialog offers a program file, which has no extension here, and
    // the proposed name has none either.
    EXPECT_EQ(ProjectorFileFilter().toStdString(), "Program files (*)");
    EXPECT_EQ(ProjectorMovieFilter().toStdString(), "Flash movie (*.swf);;All (*)");
    d->ChooseSwf(QString::fromStdString((m_dir / "intro.swf").string()));
    EXPECT_EQ(d->exeEdit()->text().toStdString(), (m_dir / "intro").string());
}

TEST_F(Swf2exeTest, OptionsComeFromTheProfileAndGoBackOnOk)
{
    CSwf2exe* d = dialog();
    // Defaults: everything but full screen.
    for (int bit : { 1, 2, 4, 8, 16 })
        EXPECT_EQ(d->option(bit)->isChecked(), bit != 1) << bit;

    d->ChooseSwf(QString::fromStdString((m_dir / "intro.swf").string()));
    EXPECT_EQ(d->exeEdit()->text().toStdString(), (m_dir / "intro").string());
    EXPECT_EQ(d->captionEdit()->text(), "intro");
    d->show();
    d->grab().save(QString::fromStdString((kvtest::guiOutputFolder() / "swf2exe_dialog.png").string()));
    d->option(1)->setChecked(true);
    d->option(8)->setChecked(false);
    d->accept();
    EXPECT_EQ(d->result(), QDialog::Accepted);
    EXPECT_EQ(profile().GetProfileInt("config", "swf2exe_fullscreen", 0), 1);
    EXPECT_EQ(profile().GetProfileInt("config", "swf2exe_loop", 1), 0);

    // The projector carries those flags and the caption, and was offered to run.
    const ProjectorMovie movie = ReadProjectorMovie(m_dir / "intro");
    EXPECT_EQ(movie.flags, 1u + 2 + 4 + 16);
    EXPECT_EQ(movie.caption, "intro");
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0], "Run this executable file? (Yes/No)");
    EXPECT_EQ(m_started, std::vector<std::filesystem::path> { m_dir / "intro" });

    // The next dialog opens with them.
    CSwf2exe* again = dialog();
    EXPECT_TRUE(again->option(1)->isChecked());
    EXPECT_FALSE(again->option(8)->isChecked());
}

TEST_F(Swf2exeTest, OkStaysOpenOnWhatCannotBeBuilt)
{
    CSwf2exe* d = dialog();
    d->accept(); // no movie named
    EXPECT_NE(d->result(), QDialog::Accepted);
    EXPECT_TRUE(m_boxes.empty());

    d->ChooseSwf(QString::fromStdString((m_dir / "intro.swf").string()));
    d->captionEdit()->setText(QString(254, QLatin1Char('c')));
    d->accept();
    EXPECT_NE(d->result(), QDialog::Accepted);
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_NE(m_boxes[0].find("at most 253 bytes"), std::string::npos) << m_boxes[0];

    d->captionEdit()->setText("Demo");
    d->swfEdit()->setText(QString::fromStdString((m_dir / "missing.swf").string()));
    d->accept();
    EXPECT_NE(d->result(), QDialog::Accepted);
    ASSERT_EQ(m_boxes.size(), 2u);
    EXPECT_EQ(m_boxes[1], "Can't open your appointed .swf file");
    EXPECT_FALSE(std::filesystem::exists(m_dir / "intro"));
    EXPECT_TRUE(m_started.empty());
}

} // namespace
} // namespace kv
