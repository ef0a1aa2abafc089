#pragma once
// The player's variants of the presentation window's handlers, and the
// start-up of the player program.
#include <QString>
#include <QStringList>

#include "core/Show.h"

class TPlayerShowForm : public TShowForm {
    Q_OBJECT
public:
    void ExitBtnClick() override;
    void InfoBtnClick() override;

protected:
    void FormCreate() override;
};

// The document the player presents.
extern QString PlayFileName;

// The open dialog for a document; empty when cancelled.
QString ChooseShowFile(QWidget* parent = nullptr);

// The player's start-up and message loop: the arguments without the
// program name; answers the exit code.
int RunPlayer(const QStringList& arguments);
