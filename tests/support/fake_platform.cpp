/*
 * Answers platform calls from fields that a test sets and keeps a list of the calls made, so no
 * real program, ping or registry is touched. Started programs are entries in m_owned, addressed by
 * index, and count as running while their image name is also in runningProcesses. The handles
 * given out for a program, the instance claim and the network watch refer back to the fake, which
 * must therefore outlive them. Callbacks are taken out under the recursive mutex and called after
 * that lock is released.
 */
#include "fake_platform.h"

#include <algorithm>
#include <utility>

namespace {
// Accepts both separators, so a Windows path works on Linux too: "C:\bin\tool.exe" gives
// "tool.exe". A path without a separator is returned whole.
std::string baseName(const std::string& path) {
    const auto slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}
} // namespace

// A started program as the fake keeps it: alive while its entry is in the process list.
class FakeOwnedProcess final : public platform::OwnedProcess {
public:
    FakeOwnedProcess(FakePlatform& fake, size_t id) : m_fake(fake), m_id(id) {}
    ~FakeOwnedProcess() override {
        // The callback goes first, so that ending the program below cannot call into an owner that
        // is being destroyed. The check that follows keeps an already ended program from adding an
        // "endOwned" call to the record.
        m_fake.setOwnedEndedCallback(m_id, nullptr);
        if (m_fake.ownedRunning(m_id))
            m_fake.endOwned(m_id);
    }
    FakeOwnedProcess(const FakeOwnedProcess&) = delete;
    FakeOwnedProcess& operator=(const FakeOwnedProcess&) = delete;
    bool running() override { return m_fake.ownedRunning(m_id); }
    // Reports true even when endRemovesProcesses is false and the program lives on; running()
    // tells what really happened.
    bool end() override {
        m_fake.endOwned(m_id);
        return true;
    }
    void onEnded(std::function<void()> ended) override {
        m_fake.setOwnedEndedCallback(m_id, std::move(ended));
    }

private:
    FakePlatform& m_fake;
    // Index into m_owned. It stays valid because ending a program marks its entry and does not
    // erase it.
    const size_t m_id;
};

// Holds the single-instance claim for as long as it lives. Its callback is stored in the fake,
// where anotherCopyStarts() finds it.
class FakeInstanceClaim final : public platform::InstanceClaim {
public:
    explicit FakeInstanceClaim(FakePlatform& fake) : m_fake(fake) {}
    ~FakeInstanceClaim() override {
        std::lock_guard<std::recursive_mutex> lock(m_fake.m_mutex);
        // From here on anotherCopyStarts() returns false, as no claim is left to notify. record()
        // locks the same mutex again, which works only because it is recursive.
        m_fake.m_raise = nullptr;
        m_fake.record("releaseSingleInstance", {});
    }
    FakeInstanceClaim(const FakeInstanceClaim&) = delete;
    FakeInstanceClaim& operator=(const FakeInstanceClaim&) = delete;
    void onAnotherStart(std::function<void()> raise) override {
        std::lock_guard<std::recursive_mutex> lock(m_fake.m_mutex);
        m_fake.m_raise = std::move(raise);
    }

private:
    FakePlatform& m_fake;
};

// Its lifetime is the watch: destroying it empties the callback slot, and networkChanges() then
// has nobody to tell.
class FakeNetworkWatch final : public platform::SystemWatch {
public:
    explicit FakeNetworkWatch(FakePlatform& fake) : m_fake(fake) {}
    ~FakeNetworkWatch() override {
        std::lock_guard<std::recursive_mutex> lock(m_fake.m_mutex);
        m_fake.m_networkChanged = nullptr;
        m_fake.record("stopNetworkWatch", {});
    }
    FakeNetworkWatch(const FakeNetworkWatch&) = delete;
    FakeNetworkWatch& operator=(const FakeNetworkWatch&) = delete;

private:
    FakePlatform& m_fake;
};

std::unique_ptr<platform::SystemWatch> FakePlatform::watchNetworkChanges(std::function<void()> changed) {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    record("watchNetworkChanges", {});
    // There is one slot, so a later watch replaces the callback of an earlier one.
    m_networkChanged = std::move(changed);
    return std::make_unique<FakeNetworkWatch>(*this);
}

// Plays a network change for the test and returns false when nobody watches. Calling a copy
// outside the lock lets the callback end the watch, which clears m_networkChanged, without
// destroying the function that is running.
bool FakePlatform::networkChanges() {
    std::function<void()> changed;
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        changed = m_networkChanged;
    }
    if (!changed)
        return false;
    changed();
    return true;
}

std::vector<FakePlatform::Call> FakePlatform::calls() const {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_calls;
}

// Keeps the order in which the calls were made, so a test can check a sequence as well as a count.
std::vector<FakePlatform::Call> FakePlatform::callsOf(const std::string& operation) const {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    std::vector<Call> result;
    std::copy_if(m_calls.begin(), m_calls.end(), std::back_inserter(result),
                 [&](const Call& c) { return c.operation == operation; });
    return result;
}

void FakePlatform::clearCalls() {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_calls.clear();
}

void FakePlatform::setRunning(std::vector<std::string> names) {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    // Replaces the whole list. A started program whose image is absent counts as ended at the next
    // ownedRunning(), but its ended callback is not called for that.
    runningProcesses = std::move(names);
}

// Takes the lock itself, so it may be called with or without the mutex held.
void FakePlatform::record(std::string operation, std::vector<std::string> arguments) {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_calls.push_back({std::move(operation), std::move(arguments)});
}

bool FakePlatform::isAdmin() {
    record("isAdmin", {});
    return admin;
}

// Plays a second start of the program; false means that no claim with a callback exists.
bool FakePlatform::anotherCopyStarts() {
    std::function<void()> raise;
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        raise = m_raise;
    }
    if (!raise)
        return false;
    raise();
    return true;
}

std::string FakePlatform::executablePath() {
    record("executablePath", {});
    return executable;
}

platform::Result<bool> FakePlatform::relaunchElevated(const std::string& argument) {
    record("relaunchElevated", {argument});
    if (!relaunchRefusal.empty())
        return platform::Result<bool>::failure(relaunchRefusal);
    return platform::Result<bool>::success(true);
}

std::unique_ptr<platform::OwnedProcess> FakePlatform::startOwned(const std::string& program,
                                                                 const std::string& parameters,
                                                                 const std::string& workingFolder,
                                                                 platform::WindowMode mode) {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    record("startOwned",
           {program, parameters, workingFolder, mode == platform::WindowMode::Hidden ? "hidden" : "shown"});
    if (!acceptStarts) {
        // The caller gets only a null pointer, so the reason travels through the last start
        // failure. A successful start clears it, or an old reason could be taken for a new one.
        platform::setLastStartFailure(startRefusal);
        return nullptr;
    }
    platform::clearLastStartFailure();
    // With startedProgramsRun false the start succeeds but the program has already ended: the
    // caller gets a handle whose running() is false.
    Owned owned{baseName(program), startedProgramsRun, nullptr};
    if (owned.alive)
        runningProcesses.push_back(owned.image);
    m_owned.push_back(owned);
    return std::make_unique<FakeOwnedProcess>(*this, m_owned.size() - 1);
}

// Once false, the answer stays false: putting the same image name back in the list does not revive
// an ended program.
bool FakePlatform::ownedRunning(size_t id) {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    Owned& owned = m_owned.at(id);
    // A test that empties the process list has ended it too.
    owned.alive = owned.alive && std::find(runningProcesses.begin(), runningProcesses.end(), owned.image) !=
                                     runningProcesses.end();
    return owned.alive;
}

void FakePlatform::endOwned(size_t id) {
    std::function<void()> ended;
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        record("endOwned", {m_owned.at(id).image});
        // The attempt is recorded above even if nothing ends. Checking ownedRunning() under this
        // same lock is what allows markEnded() to rely on finding the image.
        if (!endRemovesProcesses || !ownedRunning(id))
            return;
        ended = markEnded(id);
    }
    if (ended)
        ended();
}

// The program must be running, since erasing needs a valid position in the list. One matching name
// is removed, so a second program with the same image keeps its own. The exchange empties the
// slot, so a callback is handed out once; the caller runs it after unlocking.
std::function<void()> FakePlatform::markEnded(size_t id) {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    Owned& owned = m_owned.at(id);
    runningProcesses.erase(std::find(runningProcesses.begin(), runningProcesses.end(), owned.image));
    owned.alive = false;
    return std::exchange(owned.ended, nullptr);
}

void FakePlatform::setOwnedEndedCallback(size_t id, std::function<void()> ended) {
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        // An empty callback is stored in any case, which clears the slot. A real one is stored
        // only while the program runs; if it has already ended, the callback is called at once
        // below, so the end is not missed.
        if (!ended || ownedRunning(id)) {
            m_owned.at(id).ended = std::move(ended);
            return;
        }
    }
    ended();
}

// Plays a program that exits on its own, so nothing is recorded and endRemovesProcesses does not
// matter.
bool FakePlatform::endByItself(const std::string& image) {
    std::function<void()> ended;
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        // Searches from the newest start back. The counter is one above the index it tests, so
        // with three entries it begins at 3 and looks at index 2, and 0 can mean "none found"
        // without an unsigned value going below zero.
        size_t id = m_owned.size();
        while (id > 0 && !(m_owned[id - 1].image == image && ownedRunning(id - 1)))
            --id;
        if (id == 0)
            return false;
        ended = markEnded(id - 1);
    }
    if (ended)
        ended();
    return true;
}

bool FakePlatform::startDetached(const std::string& program, const std::vector<std::string>& arguments,
                                 const std::string& workingFolder) {
    // The working folder comes before the arguments in the record, so the first argument is at
    // index 2.
    std::vector<std::string> recorded{program, workingFolder};
    recorded.insert(recorded.end(), arguments.begin(), arguments.end());
    record("startDetached", recorded);
    if (!acceptStarts) {
        platform::setLastStartFailure(startRefusal);
        return false;
    }
    platform::clearLastStartFailure();
    return true;
}

std::unique_ptr<platform::InstanceClaim> FakePlatform::claimSingleInstance() {
    record("claimSingleInstance", {});
    if (anotherCopyRuns)
        return nullptr;
    return std::make_unique<FakeInstanceClaim>(*this);
}

platform::Result<std::string> FakePlatform::machineClassesDefaultValue(const std::string& subKey) {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    record("machineClassesDefaultValue", {subKey});
    const auto it = registry.find(subKey);
    // A missing key is a failure, whereas a key with an empty value succeeds with an empty string.
    if (it == registry.end())
        return platform::Result<std::string>::failure("The system cannot find the file specified.");
    return platform::Result<std::string>::success(it->second);
}

platform::MachinePolicyRead FakePlatform::readMachinePolicy() {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    record("readMachinePolicy", {});
    return machinePolicy;
}

platform::Result<bool> FakePlatform::onlyAdministratorsMayChange(const std::string& path) {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    record("onlyAdministratorsMayChange", {path});
    std::string checked = path;
    // Both sides get forward slashes before they are compared, so the two spellings of a path are
    // equal. Case still counts.
    std::replace(checked.begin(), checked.end(), '\\', '/');
    for (std::string open : pathsOthersMayChange) {
        std::replace(open.begin(), open.end(), '\\', '/');
        // Matches the open path itself or anything below it. The added slash keeps "C:/app" from
        // covering "C:/apple".
        if (checked == open || checked.rfind(open + "/", 0) == 0)
            return platform::Result<bool>::failure(open + " may be written by others");
    }
    return platform::Result<bool>::success(true);
}

std::string FakePlatform::systemWindowsFolder() {
    return windowsFolder;
}

// Reverses the text behind a prefix that names the account: "key" for account "u1" becomes the
// prefix, then "u1:yek". The result is readable by design of the format, but differs from its
// input and shows who protected it.
std::string FakePlatform::protectedFor(const std::string& plain, const std::string& account) {
    return kProtectedPrefix + account + ":" + std::string(plain.rbegin(), plain.rend());
}

platform::Result<std::string> FakePlatform::protectSecret(const std::string& plain) {
    // The secret is left out of the recorded arguments.
    record("protectSecret", {});
    if (protectionFails)
        return platform::Result<std::string>::failure("protection failed");
    return platform::Result<std::string>::success(protectedFor(plain, account));
}

platform::Result<std::string> FakePlatform::unprotectSecret(const std::string& protectedText) {
    record("unprotectSecret", {});
    const std::string prefix = kProtectedPrefix + account + ":";
    // The account is part of the prefix, so text protected for another account fails here. Text
    // shorter than the prefix simply compares unequal.
    if (protectionFails || protectedText.compare(0, prefix.size(), prefix) != 0)
        return platform::Result<std::string>::failure("not protected by this user");
    const std::string body = protectedText.substr(prefix.size());
    return platform::Result<std::string>::success(std::string(body.rbegin(), body.rend()));
}

platform::Result<std::string> FakePlatform::runPing(const std::string& address) {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    record("runPing", {address});
    if (pingFails || pingOutputs.empty())
        return platform::Result<std::string>::failure("ping could not be started");
    // Outputs are served in order and the last one repeats: with two of them, calls get 0, 1, 1
    // and so on. The empty case has returned above, so the subtraction cannot wrap, and a failed
    // ping does not advance the index.
    const std::string& out = pingOutputs[std::min(m_pingIndex, pingOutputs.size() - 1)];
    ++m_pingIndex;
    return platform::Result<std::string>::success(out);
}

void FakePlatform::cancelPing() {
    record("cancelPing", {});
}

platform::Result<std::string> FakePlatform::decodeLegacyCodePage(const std::string& bytes) {
    record("decodeLegacyCodePage", {});
    // Latin-1 to UTF-8: every byte is defined, as in code page 1252's common range.
    std::string out;
    // Unsigned, so that bytes from 0x80 up are not negative in the comparison and the shifts.
    for (unsigned char c : bytes) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else {
            // Two UTF-8 bytes carry the top two and the low six bits: 0xE9 becomes 0xC3 0xA9.
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return platform::Result<std::string>::success(out);
}

bool FakePlatform::openUrl(const std::string& url) {
    record("openUrl", {url});
    return true;
}

platform::Result<std::string> FakePlatform::systemProxyFor(const std::string& url) {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    record("systemProxyFor", {url});
    if (!systemProxyError.empty())
        return platform::Result<std::string>::failure(systemProxyError);
    // An empty systemProxy is still a success and means that no proxy applies.
    return platform::Result<std::string>::success(systemProxy);
}
