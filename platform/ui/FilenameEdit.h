#pragma once
// A file name edit with a browse button: the name is chosen in an open
// dialog (TOpenDialog, so tests answer it) and, with DirectInput off, cannot
// be typed. A name set from outside stays exactly as given until the user
// picks a file.
#include <QWidget>

class QLineEdit;
class QToolButton;

class TFilenameEdit : public QWidget {
    Q_OBJECT
public:
    explicit TFilenameEdit(QWidget* parent = nullptr);

    QString FileName() const;
    void SetFileName(const QString& fileName);

    // The browse dialog's title and filter, the filter in the form
    // "Mididateien|*.MID;*.RMI" (description, patterns, ...); patterns match
    // names in any case.
    QString DialogTitle;
    QString Filter;
    bool DirectInput() const;
    void SetDirectInput(bool on);

    QLineEdit* Edit() const { return FEdit; }
    QToolButton* Button() const { return FButton; }

    // Runs the browse dialog; true when a file was picked.
    bool Browse();

    // The Qt filter list for TOpenDialog: "Mididateien (*.[mM][iI][dD] ...)".
    static QString QtFilter(const QString& filter);

signals:
    void Change();

private:
    QLineEdit* FEdit;
    QToolButton* FButton;
};
