#include "shell/widgets/swf2exe_dlg.h"

#include "dialogs/widgets/message_box.h"
#include "platform/profile.h"
#include "player/projector_block.h"
#include "support/fake_app_services.h"
#include "support/gui/gui_program.h"
#include "support/scoped_profile.h"
#include "support/swf_handmade.h"
#include "support/temp_dir.h"
#include "support/widget_test_app.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace kv {
namespace {

std::vector<uint8_t> readAll(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return { std::istreambuf_iterator<char>(in), {} };
}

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
    // Answers the question before an existing file is replaced.
    kvtest::FakeAppServices m_services;
    kvtest::ScopedAppServices m_scopedServices { m_services };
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

// OK on a projector name that is already taken asks first, as the save
// chooser does, and writes nothing without a Yes; the movie's own file, by
// its name or another, is refused without a question.
TEST_F(Swf2exeTest, OkAsksBeforeReplacingAFileAndNeverReplacesTheMovie)
{
    const std::filesystem::path swf = m_dir / "intro.swf";
    const std::vector<uint8_t> movieBytes = readAll(swf);
    const std::vector<uint8_t> old = { 'o', 'l', 'd' };
    std::filesystem::create_hard_link(swf, m_dir / "linked.swf");
    enum class Output { New, Old, Movie };
    const struct {
        const char* name;
        std::filesystem::path exe;
        Output there;
        int answer; // to the question whether to replace it; 0: no question
        bool built;
    } cases[] = {
        { "new name", m_dir / "intro", Output::New, 0, true },
        { "taken name, No", m_dir / "intro", Output::Old, 7 /* IDNO */, false },
        { "taken name, Yes", m_dir / "intro", Output::Old, 6 /* IDYES */, true },
        { "the movie's name", swf, Output::Movie, 0, false },
        { "the movie by another path", m_dir / "." / "intro.swf", Output::Movie, 0, false },
        { "the movie by a hard link", m_dir / "linked.swf", Output::Movie, 0, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(m_dir / "intro");
        if (c.there == Output::Old)
            kvtest::writeBytes(c.exe, old);
        m_boxes.clear();
        m_started.clear();
        const size_t questionsBefore = m_services.boxCount();
        if (c.answer)
            m_services.queueAnswer(c.answer);

        CSwf2exe* d = dialog();
        d->ChooseSwf(QString::fromStdString(swf.string()));
        d->exeEdit()->setText(QString::fromStdString(c.exe.string()));
        d->show();
        d->accept();

        EXPECT_EQ(d->result() == QDialog::Accepted, c.built);
        EXPECT_EQ(readAll(swf), movieBytes) << "the movie changed";
        std::vector<std::string> question;
        if (c.answer)
            question.push_back(c.exe.string() + " file already exist,overwrite it(Yes/No)?");
        EXPECT_EQ(m_services.boxTexts(questionsBefore), question);
        if (c.built) {
            EXPECT_EQ(ReadProjectorMovie(c.exe).swf, movieBytes);
            EXPECT_EQ(m_boxes, std::vector<std::string> { "Run this executable file? (Yes/No)" });
        } else if (c.there == Output::Movie) {
            // Said why, in the dialog's own box; the name is there to change.
            EXPECT_TRUE(d->isVisible());
            EXPECT_EQ(m_boxes,
                std::vector<std::string> {
                    "The projector cannot be written over its own movie:\n" + c.exe.string() });
            EXPECT_EQ(d->focusWidget(), d->exeEdit());
        } else {
            // No: the dialog waits for another name, nothing written.
            EXPECT_TRUE(d->isVisible());
            EXPECT_EQ(readAll(c.exe), old);
            EXPECT_TRUE(m_boxes.empty());
            EXPECT_EQ(d->focusWidget(), d->exeEdit());
        }
        EXPECT_EQ(m_started.size(), c.built ? 1u : 0u);
        // Nothing beside the files the rows made: no temporary file left.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_dir.path()), {}),
            c.built || c.there == Output::Old ? 4 : 3);
    }
}

} // namespace
} // namespace kv
