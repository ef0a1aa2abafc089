/*
 * Funnels each request through Dispatch, which records it in one shared state and then hands it to
 * the viewer, if one is set.
 */
#include "platform/ui/Help.h"

#include "platform/system/Application.h"

#include <utility>

namespace Help {
namespace {

struct State {
    Request last;
    int count = 0;
    Viewer viewer;
};

State& TheState() {
    static State state;
    return state;
}

void Dispatch(const Request& request) {
    State& s = TheState();
    // Recorded before the viewer runs, so LastRequest and RequestCount include this request even
    // when the viewer fails or makes a request itself.
    s.last = request;
    ++s.count;
    if (s.viewer) {
        // The viewer is ours, but a missing page must not take the caller down.
        Guarded([&] { s.viewer(request); });
    }
}

}  // namespace

void ShowContext(int context) { Dispatch({Request::Context, context}); }
void ShowContents() { Dispatch({Request::Contents, 0}); }
void Quit() { Dispatch({Request::Quit, 0}); }

Request LastRequest() { return TheState().last; }
int RequestCount() { return TheState().count; }

void ResetForTesting() {
    TheState().last = Request{};
    TheState().count = 0;
}

void SetViewer(Viewer viewer) { TheState().viewer = std::move(viewer); }

}  // namespace Help
