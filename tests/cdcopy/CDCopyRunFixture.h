#pragma once
// A run fixture for the CD copy window in the running program: a run started without a
// mixer whose CD copy window reads a disc image, the window opened from AudioCapBtn, its
// message lines, and the run ended with the window closed first.
#include "cdcopy/CDCopyWindow.h"
#include "cdcopy/TDAEForm.h"
#include "mainwindow/MaintenancePanel.h"
#include "mainwindow/RunFixture.h"
#include "mainwindow/TMainForm.h"

#include <QListWidget>
#include <QPushButton>

class CDCopyRunFixture : public RunFixture {
protected:
    // A started run whose CD copy window reads the image cue; encoder empty: the system's.
    // The user's music folder is MusicFolder(), not made yet.
    std::unique_ptr<ProgramRun> StartCopyRun(const QString& cue, const QString& encoder = QString()) {
        auto run = MakeRun([](const SoundCard&) -> std::unique_ptr<SoundMixer> { return nullptr; });
        run->SetCDCopyMaker(CDCopyWindowMaker([cue] { return QStringList{cue}; }, encoder,
                                              [this] { return MusicFolder(); }));
        EXPECT_FALSE(run->Start().has_value());
        return run;
    }
    QString MusicFolder() const { return scratch_.file("Music"); }
    // The window from its button, past its start-up tick; null when none opened.
    static TDAEForm* OpenCopyWindow(ProgramRun& run) {
        run.Window()->MaintBtnsPnl()->Button("AudioCapBtn")->click();
        auto* form = dynamic_cast<TDAEForm*>(run.Window()->Launchers().CDCopyWindow());
        if (form)
            form->StartupTimerTimer();
        return form;
    }
    static QStringList Messages(TDAEForm& form) {
        QStringList texts;
        auto* list = form.findChild<QListWidget*>("Messages");
        for (int i = 0; i < list->count(); ++i)
            texts << list->item(i)->text();
        return texts;
    }
    static void EndRun(ProgramRun& run) {
        run.CloseCDCopyWindow();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        run.Player()->Button("Power")->click();
        Ticks(run, 5);
        EXPECT_EQ(run.Life().Stage(), RunStage::Ended);
    }
};
