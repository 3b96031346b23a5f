#include "ps_common/run_output.h"

#include <cerrno>

#include "platform/file_problem.h"
#include "platform/replacing_file.h"

namespace ps {

RunOutput::RunOutput(std::string path, std::initializer_list<std::string> inputs) : path_(std::move(path)) {
    // The writer refuses an output that is an input; asked why only to word the fault.
    errno = 0;
    sink_ = FileSink::Create(path_, inputs);
    if (sink_) return;
    createError_ = errno;
    fault_ = platform::OutputIsAnInput(path_, inputs) ? RunFault::OutputIsAnInput : RunFault::CantOpenOutput;
}

bool RunOutput::Keep() { return sink_ && sink_->Commit(); }

std::string RunOutput::Problem() const {
    if (fault_ == RunFault::CantOpenOutput) return platform::FileProblem(path_, createError_);
    return sink_ && sink_->Error() != 0 ? platform::FileProblem(path_, sink_->Error()) : std::string();
}

}  // namespace ps
