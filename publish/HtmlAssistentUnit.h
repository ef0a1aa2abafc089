#pragma once
// The web-album settings (TMyHTMLPreset, in HTMLPreset.h) as the wizard's
// controls show them, and its pages found by name.

#include "publish/HTMLPreset.h"
#include "publish/HTMLTools.h"

class QStackedWidget;
class QTabWidget;
class QWidget;

// The page of that name; the last one wins. Exception when there is none.
QWidget* FindTabSheet(const QTabWidget& pageControl, const QString& name);
QWidget* FindTabSheet(const QStackedWidget& pageControl, const QString& name);
