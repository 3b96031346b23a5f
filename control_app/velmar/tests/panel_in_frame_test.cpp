// The panel inside the main frame: menu commands reach it, the logging items follow its state,
// its dialogs open as windows, closing the frame runs its destroy handling, and the menus offer
// what each panel handles.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>

#include "playback_panel/qt/playback_panel_commands.h"
#include "playback_panel/velmar_view_ids.h"
#include "playback_panel/qt/tests/qt_panel_fixture.h"
#include "record_panel/tests/record_fixture.h"
#include "velmar/main_frame.h"

namespace velmar {
namespace {

using namespace panel_testing;

TEST(PanelInFrame, MenusDialogsAndClose) {
    QtPanelFixture f("VELMAR-FRAME-TEST.INI");
    auto& window = f.window;
    auto& library = f.library;
    velmar_qt::PlaybackPanelCommands commands(window.Panel());
    auto* frame = new CMainFrame(&window.Widget(), commands);
    f.host.SetFrame(frame);

    window.OnInitialUpdate();
    window.Panel().Timer(kPanelTimer);
    library.WaitDaemonRunning();
    EXPECT_EQ(window.Panel().GetTimerState(), TimerState::Idle);

    frame->Action(menu_ids::kAudioSettings)->trigger();
    QWidget* gain = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* found = top->findChild<QWidget*>("c1161")) gain = found;
    EXPECT_NE(gain, nullptr);
    EXPECT_TRUE(commands.MenuCommandEnabled(menu_ids::kSetLogFile));
    EXPECT_FALSE(commands.MenuCommandEnabled(menu_ids::kDisableLogging));

    // Enter in the form applies the start positions and leaves the panel in place.
    window.Widget().accept();
    window.Widget().reject();
    EXPECT_TRUE(window.Widget().isVisibleTo(frame));

    window.Panel().AddLogMessage("first");
    QWidget* log = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* found = top->findChild<QWidget*>("c1172")) log = found;
    ASSERT_NE(log, nullptr);

    library.lines.clear();
    frame->close();
    // The destroy handling: reference on, then the service loop is told to quit.
    EXPECT_EQ(library.lines.back(), "mquit");
    EXPECT_EQ(f.profile.GetString("BOARD1", "RECPLAY"), "0");
    frame->ReleasePanel();
    delete frame;
}

// The record panel as the frame's command target, as Velmar makes it.
struct RecordPanelCommands : PanelCommands {
    explicit RecordPanelCommands(CVelmarVrec& panel) : panel(panel) {}
    bool MenuCommand(int id) override { return panel.Command(id); }
    bool MenuCommandEnabled(int id) const override { return panel.CommandEnabled(id); }
    void FrameDestroyed(bool) override {}
    CVelmarVrec& panel;
};

// The Settings and Tools items enabled once their menus have opened.
std::vector<int> EnabledAsMenusOpen(CMainFrame& frame) {
    for (QAction* title : frame.menuBar()->actions())
        if (title->menu()) emit title->menu()->aboutToShow();
    std::vector<int> enabled;
    for (int id : {menu_ids::kColorSetting, menu_ids::kVideoSettings, menu_ids::kAudioSettings, menu_ids::kAlphaGenerator,
                   menu_ids::kByteSwap, menu_ids::kFileMerge, menu_ids::kFileSplit, menu_ids::kUpdateEeprom})
        if (frame.Action(id)->isEnabled()) enabled.push_back(id);
    return enabled;
}

// The record panel has no handler for the playback panel's tools and colour settings: they stay
// disabled there, and its own settings stay enabled.
TEST(PanelInFrame, MenusOfferWhatThePanelHandles) {
    {
        QtPanelFixture f("VELMAR-FRAME-TEST.INI");
        velmar_qt::PlaybackPanelCommands commands(f.window.Panel());
        CMainFrame frame(&f.window.Widget(), commands);
        EXPECT_EQ(EnabledAsMenusOpen(frame).size(), 8u);
        frame.ReleasePanel();
    }
    record_testing::RecordFixture r;
    r.Make();
    RecordPanelCommands commands(*r.panel);
    CMainFrame frame(new QLabel("record panel"), commands);
    EXPECT_EQ(EnabledAsMenusOpen(frame), (std::vector<int>{menu_ids::kVideoSettings, menu_ids::kAudioSettings}));
}

}  // namespace
}  // namespace velmar
