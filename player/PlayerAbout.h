#pragma once
// The player's about box, on the base of the editor's (core/About.h).
#include "core/About.h"
#include "ui_PlayerAboutForm.h"

class TPlayerAboutForm : public TAboutBox<Ui::PlayerAboutForm> {
    Q_OBJECT
public:
    TPlayerAboutForm();

    static const QString ThanksText;
};
