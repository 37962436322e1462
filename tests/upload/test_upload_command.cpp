// marivel-publish --upload as a user runs it: a real publish of real
// photos, then the upload to a real SFTP server.

#include <gtest/gtest.h>

#include <set>

#include "model/memory_tree.h"
#include "output/publishing_agent.h"
#include "support/test_jpeg.h"
#include "support/tool_run.h"
#include "upload/test_servers.h"

namespace marivel {
namespace {

namespace fs = std::filesystem;
using test::ReadBytes;

using test::ShellQuote;
using test::ToolRun;

class PublishAndUpload : public ::testing::Test {
protected:
    PublishAndUpload() {
        fs::create_directories(program);
        fs::copy_file(MARIVEL_PUBLISH_EXE, program / "marivel-publish");
        fs::copy_file(fs::path(MARIVEL_PROGRAM_DIR) / "tessaline.js", program / "tessaline.js");
        photo("a.jpg", 400, 300, 1);
        photo("b.jpg", 300, 400, 2);
        photo("c.jpg", 500, 300, 3);
        PublishingAgent agent(dir.path());
        agent.ResetProject();
        for (int k = 0; k < 3; ++k) {
            SliderItem item = PublishingAgent::MakeNewItem();
            item.OriginalImagePath = (dir / std::string(1, static_cast<char>('a' + k))).string() + ".jpg";
            item.Level = "0";
            agent.InsertItem(k, item);
        }
        agent.SaveProject(project);
    }

    void photo(const std::string& name, int w, int h, int shade) {
        test::JpegRecipe recipe{.width = w, .height = h};
        recipe.pixel = [shade](int x, int y) {
            return test::Rgb{(x * shade) % 256, (y * 5) % 256, 40 * shade};
        };
        test::WriteJpeg(dir / name, recipe);
    }

    ToolRun publish(const std::string& arguments) {
        return test::RunTool("HOME=" + ShellQuote(server.home().string()) +
                                 " XDG_DATA_HOME=" + ShellQuote((dir / "data").string()) + " " +
                                 ShellQuote((program / "marivel-publish").string()) + " " +
                                 ShellQuote(project.string()) + " --out " +
                                 ShellQuote((dir / "out").string()) + " " + arguments + " </dev/null",
                             dir.path());
    }

    // The upload's own lines, without the publish's.
    static std::string Steps(const std::string& out) { return out.substr(out.find("report: ")); }

    test::TestServer server{Protocol::Sftp};
    test::TempDir dir;
    fs::path program = dir / "program";
    fs::path project = dir / "Trip.mvl";
};

TEST_F(PublishAndUpload, SendsTheSiteThenOnlyWhatASaveChanged) {
    const std::string upload = "--upload " + ShellQuote(server.url());
    ToolRun run = publish(upload);
    ASSERT_EQ(run.status, 0) << run.err;
    std::set<std::string> onServer;
    for (const auto& entry : fs::directory_iterator(server.site()))
        onServer.insert(entry.path().filename().string());
    // Not the project file, which names the user's folders, nor the report.
    EXPECT_EQ(onServer, (std::set<std::string>{"Trip.html", "slider0.jpg", "slider1.jpg", "slider2.jpg",
                                               "tessaline.css", "tessaline.js", "tessalinecfg.js"}));
    for (const std::string& name : onServer)
        EXPECT_EQ(ReadBytes(server.site() / name), ReadBytes(dir / "out" / name)) << name;

    photo("b.jpg", 300, 200, 7);  // another picture, of another height
    run = publish(upload + " --dry-run");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("  put slider1.jpg ("), std::string::npos) << run.out;
    EXPECT_NE(ReadBytes(server.site() / "slider1.jpg"), ReadBytes(dir / "out" / "slider1.jpg"));

    run = publish(upload);
    ASSERT_EQ(run.status, 0) << run.err;
    // The page's fallback links carry each picture's size: the page goes
    // last, after the picture and the configuration script it names.
    EXPECT_NE(
        Steps(run.out).find("\n[1/3] slider1.jpg\n[2/3] tessalinecfg.js\n[3/3] Trip.html\nuploaded 3 files"),
        std::string::npos)
        << run.out;
    EXPECT_EQ(ReadBytes(server.site() / "slider1.jpg"), ReadBytes(dir / "out" / "slider1.jpg"));

    // A deleted item: its picture goes, the user's own file stays.
    test::WriteBytes(server.site() / "notes.txt", "mine");
    {
        PublishingAgent agent(dir.path());
        MemoryDesignTree tree("Marivel");
        agent.LoadProject(project, tree);
        agent.DeleteItem(2);
        agent.SaveProject(project);
    }
    run = publish(upload);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("] slider2.jpg\n"), std::string::npos) << run.out;
    EXPECT_FALSE(fs::exists(server.site() / "slider2.jpg"));
    EXPECT_TRUE(fs::exists(server.site() / "notes.txt"));
}

TEST_F(PublishAndUpload, ExitCodesSayWhatReachedTheServer) {
    struct Row {
        std::string arguments;
        int status;
        std::string complaint;
    };
    const std::string ftp = server.url().replace(0, 4, "ftp");
    const Row rows[] = {
        {"--upload " + ftp, 2, "--allow-unencrypted"},
        {"--upload sftp://ann:hunter2@127.0.0.1/x", 2, "holds a password"},
        {"--upload 'sftp://ann:hunter2@/x'", 2, "not valid"},
        {"--dry-run", 2, "go with --upload"},
        // No terminal to ask on: an unknown host is refused.
        {"--upload " + ShellQuote(server.url()), 3, "not among the known hosts"},
    };
    test::WriteBytes(server.sshFolder() / "known_hosts", "");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.arguments);
        const ToolRun run = publish(row.arguments);
        EXPECT_EQ(run.status, row.status);
        EXPECT_NE(run.err.find(row.complaint), std::string::npos) << run.err;
        EXPECT_EQ(run.err.find("hunter2"), std::string::npos) << run.err;
    }
    EXPECT_TRUE(fs::is_empty(server.site()));
}

}  // namespace
}  // namespace marivel
