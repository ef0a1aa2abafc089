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
    // Where the browse dialog starts while the name names no folder that is
    // there.
    QString InitialDir;
    bool DirectInput() const;
    void SetDirectInput(bool on);

    QLineEdit* Edit() const { return FEdit; }
    QToolButton* Button() const { return FButton; }

    // Runs the browse dialog; true when a file was picked.
    bool Browse();

    // The filter the browse dialog gets: a description that names no
    // patterns shows them, plain and in lower case, as they match any case:
    // "Mididateien (*.mid *.rmi)|*.MID;*.RMI".
    static QString DialogFilter(const QString& filter);

signals:
    void Change();

private:
    QLineEdit* FEdit;
    QToolButton* FButton;
};
