// The recording notice sink of the tests: every message kept, questions answered from a script.
#include "testsupport/recordingsink.h"

#include <gtest/gtest.h>

namespace testsupport {

RecordingSink::RecordingSink() {
    previous_ = notice::setSink(this);
}

RecordingSink::~RecordingSink() {
    notice::setSink(previous_);
}

int RecordingSink::show(const notice::Message& message) {
    Record record;
    record.message = message;
    bool question =
        message.kind == notice::Kind::Question || message.buttons != notice::Buttons::Ok;
    if (!question) {
        record.answer = notice::kIdOk;
    } else if (!answers_.empty()) {
        record.answer = answers_.front();
        answers_.pop_front();
    } else if (!notice::scriptedAnswer(message, record.answer)) {
        // The installation's "Answers" section may script it, as it does for a child program;
        // anything else is a question the test did not expect.
        ADD_FAILURE() << "unscripted question: \"" << message.text << "\"";
        record.answer = notice::closingAnswer(message.buttons);
    }
    records_.push_back(record);
    return record.answer;
}

std::vector<std::string> RecordingSink::texts() const {
    std::vector<std::string> out;
    out.reserve(records_.size());
    for (const Record& r : records_)
        out.push_back(r.message.text);
    return out;
}

} // namespace testsupport
