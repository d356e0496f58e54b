#pragma once
#include <QtGlobal>

#include <memory>

class QProcess;

namespace platform {

// A started program together with every process it starts, so that a time-out
// ends all of them: on Linux a session (and process group) of its own, on
// Windows a job object. Private to the platform layer (runProgram).
class ProcessTree {
public:
    ProcessTree();
    ~ProcessTree();
    ProcessTree(const ProcessTree&) = delete;
    ProcessTree& operator=(const ProcessTree&) = delete;

    // Before start: the program is set up to be the root of a tree of its
    // own, with no terminal or console window to ask a person on.
    void prepare(QProcess* process);
    // After a successful start: the program joins the tree before it runs.
    void started(QProcess* process);
    // Ends every process of the tree at once.
    void killAll();

private:
    struct Data;
    std::unique_ptr<Data> d;
};

} // namespace platform
