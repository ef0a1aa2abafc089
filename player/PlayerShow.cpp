#include "player/PlayerShow.h"

#include <QApplication>
#include <QFileInfo>

#include "core/Logo.h"
#include "core/Setup.h"
#include "core/Speed.h"
#include "core/Tools.h"
#include "platform/devices/MediaPlayer.h"
#include "platform/system/Application.h"
#include "platform/system/Exceptions.h"
#include "platform/system/Logging.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Image.h"
#include "platform/ui/MainForm.h"
#include "platform/ui/OpenDialog.h"
#include "player/PlayerAbout.h"

QString PlayFileName;

QString ChooseShowFile(QWidget* parent) {
    TOpenDialog dialog;
    dialog.Title = QStringLiteral("Lumivex öffnen");
    dialog.DefaultExt = QStringLiteral("lvx");
    // CDs made on Windows carry upper-case names such as SHOW.LVX.
    dialog.Filter = QStringLiteral("Lumivex-Dateien (*.[lL][vV][xX])");
    dialog.FileMustExist = true;
    return dialog.Execute(parent) ? dialog.FileName : QString();
}

void TPlayerShowForm::FormCreate() {
    // The settings come first, so the screen bitmap's smoothing follows them.
    LoadPlayerSettings(PlayerSettingsPathForReading());
    TShowForm::FormCreate();
}

void TPlayerShowForm::ExitBtnClick() {
    if (!ChooseNewLumivexAfterExit) {
        TShowForm::ExitBtnClick();
        return;
    }
    try {
        if (MediaPlayer) {
            MediaPlayer->Stop();
            MediaPlayer->Close();
            MediaPlayer->SetFileName(QString());
        }
    } catch (const Exception& e) {
        // no music was playing
        qCDebug(lcPlayer, "Musik nicht beendet: %s", e.what());
    }
    ZelTimer.SetEnabled(false);
    const QString path = ChooseShowFile(this);
    if (!path.isEmpty() && QFileInfo(path).isFile())
        OpenShow(path);
    else
        Close();
}

void TPlayerShowForm::InfoBtnClick() {
    SetFormStyle(fsNormal);
    auto about = MakeForm<TPlayerAboutForm>();
    about->SetPopupParent(this);
    about->ShowModal();
    about.reset();
    UpdateFormStyle();
}

int RunPlayer(const QStringList& arguments) {
    Application::SetTitle(QStringLiteral("Tamo-Software Lumivex-Player"));
    // The player knows no switches: the first argument is the document.
    PlayFileName = arguments.isEmpty() ? ChooseShowFile() : arguments.first();
    if (PlayFileName.isEmpty()) return 0;
    if (!QFileInfo(PlayFileName).isFile()) {
        MessageDlg(QStringLiteral("Die Datei %1 wurde nicht gefunden!").arg(PlayFileName), mtError, mbCancel);
        return 0;
    }

    // The logo closes before the show window opens: only the show window's
    // own end may end the program.
    const bool quitOnLast = QApplication::quitOnLastWindowClosed();
    QApplication::setQuitOnLastWindowClosed(false);
    auto show = MakeForm<TPlayerShowForm>();
    Application::SetMainForm(show.get());

    if (LogoPause != 0) {
        auto logo = MakeForm<TLogoForm>();
        std::unique_ptr<TBitmap> picture;
        {
            auto about = MakeForm<TPlayerAboutForm>();
            picture = PictureToBitmap(about->AboutImage->Picture());
        }
        logo->ShowLogo(*picture);
    }

    auto speed = MakeForm<TSpeedChgForm>();

    show->StartShow(std::make_unique<TLumivex>(), false);
    show->LoadAndStart(PlayFileName);
    // A document that could not be loaded has closed the window already:
    // then the loop does not run.
    Application::Run(show.get());

    Application::SetMainForm(nullptr);
    QApplication::setQuitOnLastWindowClosed(quitOnLast);
    return 0;
}
