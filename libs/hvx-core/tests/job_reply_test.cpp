#include <hvx_core/job_reply.hpp>

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

using hvx_core::take_reply;

enum class Job { NotStarted, Running, Replied, EndedWithoutReply };

// A pending reply in the given state; the sender is kept alive while the job runs.
struct PendingJob {
    std::optional<hvx_core::Sender<std::string>> sender;
    std::optional<hvx_core::Receiver<std::string>> reply;

    explicit PendingJob(Job job) {
        if (job == Job::NotStarted) return;
        auto [tx, rx] = hvx_core::channel<std::string>();
        reply = std::move(rx);
        if (job == Job::Replied) tx.send("rows");
        if (job == Job::Running) sender = std::move(tx);
    }
};

std::string lost() { return "lost"; }

TEST(JobReply, EachStateOfTheJob) {
    struct Case {
        const char* what;
        Job job;
        std::optional<std::string> with_fallback;
        std::optional<std::string> without_fallback;
        bool still_pending;
    };
    const Case cases[] = {
        {"no job started", Job::NotStarted, std::nullopt, std::nullopt, false},
        {"the job still runs", Job::Running, std::nullopt, std::nullopt, true},
        {"the job replied", Job::Replied, "rows", "rows", false},
        {"the job ended without a reply", Job::EndedWithoutReply, "lost", std::nullopt, false},
    };
    for (const Case& c : cases) {
        PendingJob with(c.job);
        EXPECT_EQ(take_reply(with.reply, lost), c.with_fallback) << c.what;
        EXPECT_EQ(with.reply.has_value(), c.still_pending) << c.what;
        PendingJob without(c.job);
        EXPECT_EQ(take_reply(without.reply), c.without_fallback) << c.what;
        EXPECT_EQ(without.reply.has_value(), c.still_pending) << c.what;
        if (c.job == Job::NotStarted) continue;
        PendingJob held(c.job);
        EXPECT_EQ(take_reply(*held.reply, lost), c.with_fallback) << c.what << ", a receiver held as it is";
    }
}

TEST(JobReply, TakenOnceThenWaitsNoMore) {
    PendingJob job(Job::Running);
    EXPECT_EQ(take_reply(job.reply, lost), std::nullopt);
    job.sender->send("first");
    job.sender->send("second");
    EXPECT_EQ(take_reply(job.reply, lost), "first");
    EXPECT_FALSE(job.reply) << "a one-shot job's receiver is let go with its reply";
    EXPECT_EQ(take_reply(job.reply, lost), std::nullopt);
}

}  // namespace
