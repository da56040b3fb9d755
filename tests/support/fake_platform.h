#pragma once

#include "platform.h"
#include "start_failure.h"

#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

// A platform that records every call and answers from what the test set up. Thread-safe, because
// the heartbeat thread calls it while the GUI thread does.
class FakePlatform final : public platform::Platform {
public:
    struct Call {
        std::string operation;
        std::vector<std::string> arguments;
    };

    // --- what the test sets up ---
    bool admin = true;
    std::string executable;      // what executablePath answers
    std::string relaunchRefusal; // set: the elevated relaunch fails with this reason
    bool acceptStarts = true;    // startOwned and startDetached succeed
    // The system's reason a refused start gives (lastStartFailure), when acceptStarts is false.
    platform::StartFailure startRefusal{740, "The requested operation requires elevation"};
    bool anotherCopyRuns = false;              // claimSingleInstance finds the session's copy taken
    std::vector<std::string> runningProcesses; // image names, one entry per process, of any program
    // Programs started and kept (startOwned) whose image name is added to runningProcesses when the
    // start is accepted (the base name of the program path); ending one removes that one entry.
    bool startedProgramsRun = true;
    bool endRemovesProcesses = true;
    std::map<std::string, std::string> registry; // sub key -> default value
    platform::MachinePolicyRead machinePolicy;   // what readMachinePolicy answers
    // Paths (and every path below them) that others than administrators may change.
    std::vector<std::string> pathsOthersMayChange;
    std::string windowsFolder;            // what systemWindowsFolder answers
    std::vector<std::string> pingOutputs; // one per call, the last one repeats
    bool pingFails = false;
    bool protectionFails = false;
    std::string systemProxy;      // what systemProxyFor answers (empty: direct)
    std::string systemProxyError; // set: systemProxyFor fails with this reason
    // The Windows account logged on to the session: a protected value turns back only for the account
    // it was protected for, as the Windows backend binds it.
    std::string account = kDefaultAccount;

    // --- what the test reads back ---
    std::vector<Call> calls() const;
    std::vector<Call> callsOf(const std::string& operation) const;
    void clearCalls();
    void setRunning(std::vector<std::string> names);
    // The last running program started and kept under `image` ends by itself: its entry leaves the
    // process list and its onEnded callback runs on the calling thread. False when none runs.
    bool endByItself(const std::string& image);
    // Another copy of the program starts and gives way: the claim's callback runs (on this thread).
    // False when no claim with a callback is held.
    bool anotherCopyStarts();

    // --- platform::Platform ---
    bool isAdmin() override;
    std::string executablePath() override;
    platform::Result<bool> relaunchElevated(const std::string& argument) override;
    std::unique_ptr<platform::OwnedProcess> startOwned(const std::string& program,
                                                       const std::string& parameters,
                                                       const std::string& workingFolder,
                                                       platform::WindowMode mode) override;
    bool startDetached(const std::string& program, const std::vector<std::string>& arguments,
                       const std::string& workingFolder) override;
    std::unique_ptr<platform::InstanceClaim> claimSingleInstance() override;
    platform::Result<std::string> machineClassesDefaultValue(const std::string& subKey) override;
    platform::MachinePolicyRead readMachinePolicy() override;
    platform::Result<bool> onlyAdministratorsMayChange(const std::string& path) override;
    std::string systemWindowsFolder() override;
    platform::Result<std::string> protectSecret(const std::string& plain) override;
    platform::Result<std::string> unprotectSecret(const std::string& protectedText) override;
    platform::Result<std::string> runPing(const std::string& address) override;
    void cancelPing() override;
    platform::Result<std::string> decodeLegacyCodePage(const std::string& bytes) override;
    bool openUrl(const std::string& url) override;
    std::unique_ptr<platform::SystemWatch> watchNetworkChanges(std::function<void()> changed) override;

    // The network changes (or the computer wakes): the watch's callback runs on the calling thread.
    // False when no watch is held.
    bool networkChanges();
    platform::Result<std::string> systemProxyFor(const std::string& url) override;

    // The marker of the fake's reversible "protection": it starts with a real system's marker, so
    // that the accounts file tells a value the fake cannot turn back from a plain password.
    static constexpr const char* kProtectedPrefix = "dpapi:fake-protected:";
    static constexpr const char* kDefaultAccount = "S-1-5-21-7-7-7-1001";
    // What protectSecret gives for `plain` under `account`: the marker, the account, ":" and the
    // plain text reversed.
    static std::string protectedFor(const std::string& plain, const std::string& account = kDefaultAccount);

private:
    friend class FakeOwnedProcess;
    friend class FakeInstanceClaim;
    void record(std::string operation, std::vector<std::string> arguments);
    bool ownedRunning(size_t id);
    void endOwned(size_t id);

    void setOwnedEndedCallback(size_t id, std::function<void()> ended);
    // Marks it ended and hands back its callback, to be called without the lock.
    std::function<void()> markEnded(size_t id);

    struct Owned {
        std::string image;
        bool alive = false; // its entry is in runningProcesses
        std::function<void()> ended;
    };
    std::vector<Owned> m_owned;
    std::function<void()> m_raise;
    std::function<void()> m_networkChanged;
    friend class FakeNetworkWatch;

    mutable std::recursive_mutex m_mutex;
    std::vector<Call> m_calls;
    size_t m_pingIndex = 0;
};
