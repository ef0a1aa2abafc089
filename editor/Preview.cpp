#include "editor/Preview.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>

#include "platform/graphics/Graphics.h"

TPreviewForm* PreviewForm = nullptr;

namespace {
constexpr int BoxBorder = 2;
}

QSize PreviewClientSize(QSize picture, QSize room) {
    const QSize fit(std::max(0, picture.width()) + 2 * BoxBorder, std::max(0, picture.height()) + 2 * BoxBorder);
    return room.isValid() ? fit.boundedTo(room) : fit;
}

TPreviewForm::TPreviewForm() : TForm(Qt::Window) {
    setFont(DefaultFormFont());
    setupUi(this);
    ::PreviewForm = this;
    SetPosition(poScreenCenter);
}

TPreviewForm::~TPreviewForm() {
    if (::PreviewForm == this) ::PreviewForm = nullptr;
}

void TPreviewForm::PictureLoaded() {
    const TPicture& picture = Image1->Picture();
    Image1->resize(std::max(1, picture.Width()), std::max(1, picture.Height()));
    Image1->PictureChanged();
}

void TPreviewForm::FormActivate() {
    const QSize picture(Image1->Picture().Width(), Image1->Picture().Height());
    // The room for the client area: the screen's, less the frame.
    const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
    const QRect area = s ? s->availableGeometry() : QRect();
    const QSize frame = frameGeometry().size() - geometry().size();
    const QSize client = PreviewClientSize(picture, area.isValid() ? area.size() - frame : QSize());
    // The user may shrink the window (the box scrolls), never enlarge it
    // beyond the picture.
    setMinimumSize(1, 1);
    setMaximumSize(PreviewClientSize(picture, QSize()));
    resize(client);
    // The top-left corner stays, unless the window would leave the screen.
    if (area.isValid()) {
        const QRect outer = frameGeometry();
        const int x = std::max(area.left(), std::min(outer.left(), area.right() + 1 - outer.width()));
        const int y = std::max(area.top(), std::min(outer.top(), area.bottom() + 1 - outer.height()));
        if (x != outer.left() || y != outer.top()) move(x, y);
    }
}
