// A notice sink for tests: records every message (the call, numbers, text as shown, name, caption,
// buttons, icon and answer) and answers questions from a script: the answers queued with script(),
// else the installation's "Answers" section. A question that nobody scripted fails the test and
// takes the closing answer.
#pragma once

#include "platform/nstnotice/nstnotice.h"

#include <deque>
#include <string>
#include <vector>

namespace testsupport {

class RecordingSink : public notice::Sink {
  public:
    // Installs itself; the previous sink comes back when it goes.
    RecordingSink();
    ~RecordingSink() override;

    struct Record {
        notice::Message message;
        int answer = 0;
    };

    // Queues the answer to the next question (or box with more than one button).
    void script(int answer) { answers_.push_back(answer); }

    int show(const notice::Message& message) override;

    const std::vector<Record>& records() const { return records_; }
    // The texts shown, in order.
    std::vector<std::string> texts() const;
    void clear() { records_.clear(); }
    // Answers scripted but never asked for.
    std::size_t unusedAnswers() const { return answers_.size(); }

  private:
    notice::Sink* previous_ = nullptr;
    std::vector<Record> records_;
    std::deque<int> answers_;
};

} // namespace testsupport
