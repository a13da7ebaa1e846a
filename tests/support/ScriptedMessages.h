#pragma once
// A Messages double: records every box and answers questions from a script.
//
//   auto scripted = zelta::test::ScriptedMessages::install();
//   scripted->answers = {zelta::Messages::Answer::No};
//   ... run the screen ...
//   EXPECT_EQ(scripted->shown.at(0).text, "...");

#include "framework/Messages.h"

#include <QList>

#include <deque>

namespace zelta::test {

class ScriptedMessages final : public Messages {
public:
    struct Shown {
        Kind kind;
        QString text;
        QString caption;
        Buttons buttons;
    };
    QList<Shown> shown;
    /// Answers given to the boxes in order; when empty, the default answer is given.
    std::deque<Answer> answers;

    Answer show(Kind kind, const QString& text, const QString& caption, Buttons buttons,
                Answer defaultAnswer) override {
        shown.push_back({kind, text, caption, buttons});
        if (answers.empty())
            return buttons == Buttons::Ok ? Answer::Ok : defaultAnswer;
        const Answer a = answers.front();
        answers.pop_front();
        return a;
    }

    /// Installs a fresh double for the lifetime of the returned guard.
    class Guard {
    public:
        Guard() {
            auto owned = std::make_unique<ScriptedMessages>();
            double_ = owned.get();
            previous_ = installMessages(std::move(owned));
        }
        ~Guard() { installMessages(std::move(previous_)); }
        ScriptedMessages* operator->() const { return double_; }
        ScriptedMessages& operator*() const { return *double_; }

    private:
        ScriptedMessages* double_;
        std::unique_ptr<Messages> previous_;
    };
};

} // namespace zelta::test
