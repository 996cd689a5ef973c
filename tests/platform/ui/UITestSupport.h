/*
 * RecordingScreen overrides the view controller hooks so that a test can see what the toolkit
 * delivered to it. Appearance calls and segue preparation go to an optional journal, which a test
 * can share between several screens to check their interleaving. Touch phases, touch points and
 * segue details are kept on each screen. When no journal is set, only the screen's own vectors
 * fill.
 */
#pragma once
// A screen that records what reaches it, for the toolkit's tests.
#include "platform/foundation/NSException.h"
#include "platform/host/HeadlessHost.h"
#include "platform/ui/UIKit.h"

#include <string>
#include <vector>

class RecordingScreen : public UIViewController {
public:
    // name_ prefixes every journal entry, so distinct names let one shared journal show which
    // screen received each call.
    explicit RecordingScreen(std::string name = "screen") : name_(std::move(name)) {}

    // Appearance and segue calls, in order, as "name:call".
    std::vector<std::string>* journal = nullptr;
    std::vector<std::string> touches; // "began"/"moved"/"ended"/"cancelled"
    // Holds at most one point per touch call and none for an empty set, so it can be shorter than
    // touches.
    std::vector<CGPoint> touchPoints; // in the screen's view
    std::vector<std::string> preparedSegues;
    // Both are overwritten by every prepare call, so they describe only the most recent segue.
    std::shared_ptr<NSObject> lastSegueSender;
    std::shared_ptr<UIViewController> lastSegueDestination;

    void viewDidLoad() override { note("viewDidLoad"); }
    void viewWillAppear(bool) override { note("viewWillAppear"); }
    void viewDidAppear(bool) override { note("viewDidAppear"); }
    void viewWillDisappear(bool) override { note("viewWillDisappear"); }
    void viewDidDisappear(bool) override { note("viewDidDisappear"); }
    void prepareForSegue_sender(const std::shared_ptr<UIStoryboardSegue>& segue,
                                const std::shared_ptr<NSObject>& sender) override {
        // The identifier is kept twice: in preparedSegues on this screen and, through note, in the
        // shared journal as "name:prepare id".
        preparedSegues.push_back(segue->identifier());
        lastSegueSender = sender;
        lastSegueDestination = segue->destinationViewController();
        note("prepare " + segue->identifier());
    }
    void touchesBegan_withEvent(const UITouchSet& t, const std::shared_ptr<UIEvent>&) override { record("began", t); }
    void touchesMoved_withEvent(const UITouchSet& t, const std::shared_ptr<UIEvent>&) override { record("moved", t); }
    void touchesEnded_withEvent(const UITouchSet& t, const std::shared_ptr<UIEvent>&) override { record("ended", t); }
    void touchesCancelled_withEvent(const UITouchSet& t, const std::shared_ptr<UIEvent>&) override {
        record("cancelled", t);
    }

private:
    void note(const std::string& call) {
        if (journal) journal->push_back(name_ + ":" + call);
    }
    void record(const char* phase, const UITouchSet& t) {
        touches.push_back(phase);
        // An empty set still records its phase but adds no point; otherwise only the first touch's
        // location, in this screen's view, is stored.
        if (!t.empty()) touchPoints.push_back(t.front()->locationInView(view()));
    }
    std::string name_;
};
