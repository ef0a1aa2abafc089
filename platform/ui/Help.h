#pragma once
// The one way into the help pages: a topic by its help context number, or the
// contents. Until the help window exists a request is only remembered, so
// forms can already ask for their topics and tests can see what was asked.
#include <functional>

namespace Help {

struct Request {
    enum Kind { None, Context, Contents, Quit } kind = None;
    int context = 0;  // only for Context
};

// Shows the topic of a help context number (F1, a dialog's help button).
void ShowContext(int context);
// Shows the contents page of the help.
void ShowContents();
// Closes the help window, if one is open (the main window going away).
void Quit();

// The last request made, and how many were made since the last reset.
Request LastRequest();
int RequestCount();
void ResetForTesting();

// The help window installs itself here; without one, requests are only
// recorded.
using Viewer = std::function<void(const Request&)>;
void SetViewer(Viewer viewer);

}  // namespace Help
