// Work on files that can take long (COPYFILE( of a large file, FILEFIND( over a large
// directory) done in bounded steps: the built-in runs the first step; while the job is not
// done the macro waits (the instruction is run again when resumed) and each tick runs the
// next step. One job at a time: the macro waits on it. A job belongs to the instruction
// that started it and to the macro run; the end of the macro drops it.
#pragma once
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace telvora::macro {

// How much one step may do: a time and a count of pieces (32 KB of a copy, 256 entries of
// a directory). Tests lower the count to see the work spread over many ticks.
struct StepBudget {
    std::chrono::milliseconds time{20};
    int pieces = 1 << 20;
};

class FileJob {
public:
    virtual ~FileJob() = default;
    // One bounded step; true when the job is done (successfully or not).
    virtual bool step(const StepBudget& budget) = 0;
    bool done() const { return done_; }

protected:
    bool done_ = false;
};

// COPYFILE(: source to a temporary file beside the target, which replaces the target only
// when the whole copy is written; the copy gets the source's modification time.
class CopyJob : public FileJob {
public:
    CopyJob(const std::string& source, const std::string& target);
    ~CopyJob() override;
    bool step(const StepBudget& budget) override;
    bool ok() const { return ok_; }

private:
    bool begin();
    bool copyPiece(bool& end);
    bool finish();
    void fail();

    std::string source_, target_, temp_;
    int in_ = -1, out_ = -1;
    bool started_ = false, ok_ = false;
    std::vector<char> piece_;
};

// FILEFIND(: every entry of the pattern's directory that matches its last part (DOS
// wildcards, without regard to case) and the attribute mask, sorted by name.
class FindJob : public FileJob {
public:
    FindJob(const std::string& pattern, int attributes);
    ~FindJob() override;
    bool step(const StepBudget& budget) override;
    std::vector<std::string> takeNames() { return std::move(names_); }

private:
    void consider(const char* name, unsigned char type);

    std::string dir_, pattern_;
    int attributes_;
    void* handle_ = nullptr; // DIR*
    bool started_ = false;
    std::vector<std::string> names_;
};

class FileJobs {
public:
    StepBudget budget;

    // The job this instruction started and is still waiting on, or null.
    template <class J> J* pendingFor(const void* site) {
        return pending_ && site_ == site ? dynamic_cast<J*>(pending_.get()) : nullptr;
    }
    template <class J> J* start(std::unique_ptr<J> job, const void* site) {
        J* j = job.get();
        pending_ = std::move(job);
        site_ = site;
        return j;
    }
    void finish() { pending_.reset(); }
    // The next step of a job still running; true when it has just finished.
    bool tick();
    bool busy() const { return pending_ && !pending_->done(); }
    void dropAll();

    // The names of the last FILEFIND( still to be given by FINDNEXT.
    std::vector<std::string> found;
    std::size_t nextFound = 0;

private:
    std::unique_ptr<FileJob> pending_;
    const void* site_ = nullptr;
};

} // namespace telvora::macro
