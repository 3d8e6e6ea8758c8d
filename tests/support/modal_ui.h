// WhenModal: runs test steps inside a real modal dialog once it is up and has the focus.
#pragma once

#include <functional>

class QWidget;

namespace musik::testing {

// Polls (every 10 ms, for at most 2 s) until a modal window is active with the focus inside
// it, then calls act with it. If none comes up, the test fails and the modal window, if any,
// is closed so that the test cannot hang.
void WhenModal(std::function<void(QWidget* modal)> act);

}  // namespace musik::testing
