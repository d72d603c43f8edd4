// The lock and the version numbers when two clients, each with its own
// connection, act on one project at the same moment.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "repository/zRepository.h"
#include "zRepositoryFixture.h"
#include "zTestHelpers.h"

namespace {

class RepositoryLocking : public RepositoryTest {
protected:
  void SetUp() override {
    RepositoryTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    Open("admin")->AddProject("p.vlz", RepoProjectText("Shop"), "");
    AddUser("anna", "pw1", "UPDPRJ=1", "Read and update");
    AddUser("bert", "pw2", "UPDPRJ=1", "Read and update");
  }
};

const char* const kLocked = "Project \"p.vlz\" is locked. Please try again later.";

}  // namespace

TEST_P(RepositoryLocking, OfTwoClientsLockingAtOnceExactlyOneWins) {
  auto anna = Open("anna", "pw1");
  auto bert = Open("bert", "pw2");
  for (int round = 0; round < 50; ++round) {
    SCOPED_TRACE(round);
    std::string errors[2];
    std::atomic<int> ready{0};
    auto take = [&](TVELRepository& repository, std::string& error) {
      ++ready;
      while (ready < 2) std::this_thread::yield();
      error = ErrorOf([&] { repository.Lock("p.vlz"); });
    };
    std::thread first(take, std::ref(*anna), std::ref(errors[0]));
    std::thread second(take, std::ref(*bert), std::ref(errors[1]));
    first.join();
    second.join();
    const bool annaWon = errors[0] == "(no error)";
    EXPECT_EQ(annaWon ? errors[1] : errors[0], kLocked) << errors[0] << " / " << errors[1];
    EXPECT_EQ(annaWon ? errors[0] : errors[1], "(no error)");
    EXPECT_EQ(Column("select lockedby from vlzrepo_projects"), annaWon ? "anna" : "bert");
    anna->Unlock("p.vlz");
  }
}

TEST_P(RepositoryLocking, ALockTakenBetweenTheTestAndTheUpdateIsNotTakenOver) {
  auto anna = Open("anna", "pw1");
  auto bert = Open("bert", "pw2");
  anna->StepHook = [&](std::string_view step) {
    if (step == "lock") bert->Lock("p.vlz");
  };
  EXPECT_EQ(ErrorOf([&] { anna->Lock("p.vlz"); }), kLocked);
  EXPECT_EQ(Column("select lockedby from vlzrepo_projects"), "bert");
}

TEST_P(RepositoryLocking, AnotherUsersLockHoldsForFivePollsAndOnesOwnNotAtAll) {
  auto anna = Open("anna", "pw1");
  auto bert = Open("bert", "pw2");
  std::vector<int> waits;
  anna->Sleep = [&](int milliseconds) { waits.push_back(milliseconds); };
  EXPECT_FALSE(anna->IsLocked("p.vlz"));
  bert->Lock("p.vlz");
  EXPECT_TRUE(anna->IsLocked("p.vlz"));
  EXPECT_EQ(waits, std::vector<int>(5, 500));
  EXPECT_EQ(ErrorOf([&] { anna->Lock("p.vlz"); }), kLocked);

  waits.clear();
  Exec("update vlzrepo_projects set lockedby='ANNA'");
  EXPECT_FALSE(anna->IsLocked("p.vlz"));
  EXPECT_TRUE(waits.empty());
  EXPECT_EQ(ErrorOf([&] { anna->IsLocked("q.vlz"); }), "Project with file name \"q.vlz\" not found.");
  EXPECT_TRUE(waits.empty());
  EXPECT_EQ(ErrorOf([&] { anna->RollBackToVersion("p.vlz", 1); }), "(no error)");
  EXPECT_EQ(Column("select lockedby from vlzrepo_projects"), "");
  bert->Lock("p.vlz");
  EXPECT_EQ(ErrorOf([&] { anna->RollBackToVersion("p.vlz", 1); }),
            "Project is locked. Please wait a minute and try again.");
}

TEST_P(RepositoryLocking, TwoCommitsOnOneVersionStoreOneAndRefuseTheOther) {
  auto anna = Open("anna", "pw1");
  auto bert = Open("bert", "pw2");
  std::string bertError;
  std::thread bertThread;
  // Anna stops inside her store, after claiming the project row; Bert's
  // commit starts meanwhile and has to wait for her transaction.
  anna->StepHook = [&](std::string_view step) {
    if (step != "store") return;
    bertThread = std::thread([&] {
      bertError = ErrorOf([&] { bert->CommitProject("p.vlz", RepoProjectText("Shop", "bert"), "bert", 1); });
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
  };
  EXPECT_EQ(ErrorOf([&] { anna->CommitProject("p.vlz", RepoProjectText("Shop", "anna"), "anna", 1); }),
            "(no error)");
  ASSERT_TRUE(bertThread.joinable());
  bertThread.join();
  EXPECT_EQ(bertError, "Project \"p.vlz\" was changed in the repository in the meantime.");
  EXPECT_EQ(Column("select versionnumber from vlzrepo_projectversions order by versionnumber"), "1,2");
  EXPECT_EQ(Column("select changecomment from vlzrepo_projectversions where versionnumber=2"), "anna");
  EXPECT_EQ(Column("select latestversion from vlzrepo_projects"), "2");
}

REPOSITORY_BACKENDS(RepositoryLocking);
