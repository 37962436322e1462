// The uploader's planning, its record and the reading of server listings,
// without a server.

#include <gtest/gtest.h>

#include "model/error.h"
#include "support/temp_dir.h"
#include "upload/server_address.h"
#include "upload/server_listing.h"
#include "upload/upload_manifest.h"
#include "upload/upload_plan.h"

namespace marivel {
namespace {

namespace fs = std::filesystem;

TEST(ServerAddressTest, TakesTheFourKindsAndRefusesWhatCouldLeakOrEscape) {
    struct Row {
        const char* url;
        const char* text;  // nullptr: refused, with `complaint` in the message
        const char* complaint;
    };
    const Row rows[] = {
        {"sftp://ann@example.org/var/www/", "sftp://ann@example.org/var/www/", ""},
        {"sftp://ann@example.org:2222/~/site", "sftp://ann@example.org:2222/~/site/", ""},
        {"ftps://ann@example.org:21/htdocs/a%20b", "ftps://ann@example.org/htdocs/a b/", ""},
        {"https://example.org/dav", "https://example.org/dav/", ""},
        {"ftp://ann@example.org/x/", "ftp://ann@example.org/x/", ""},
        {"https://[::1]:8443/", "https://[::1]:8443/", ""},
        {"sftp://ann:hunter2@example.org/", nullptr, "holds a password"},
        {"http://example.org/", nullptr, "must begin with"},
        {"sftp://ann@example.org/www/../etc", nullptr, "\"..\""},
        {"sftp://ann@example.org/www/%2e%2e/etc", nullptr, "\"..\""},
        {"https://example.org/a?b=c", nullptr, "without '?'"},
        {"sftp://ann@example.org/a%0ab", nullptr, "is not valid"},
        {"", nullptr, "No web server address"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.url);
        if (row.text) {
            EXPECT_EQ(ParseServerAddress(row.url).text(), row.text);
            continue;
        }
        try {
            ParseServerAddress(row.url);
            ADD_FAILURE() << "taken";
        } catch (const Error& e) {
            EXPECT_NE(std::string(e.what()).find(row.complaint), std::string::npos) << e.what();
            EXPECT_EQ(std::string(e.what()).find("hunter2"), std::string::npos);
        }
    }
    EXPECT_FALSE(ParseServerAddress("ftp://h/").encrypted());
    EXPECT_TRUE(ParseServerAddress("ftps://h/").encrypted());
}

LocalFile File(const std::string& name, FileRole role, std::uint64_t size, std::uint64_t hash) {
    return {name, role, size, hash};
}

std::vector<std::string> Names(const std::vector<LocalFile>& files) {
    std::vector<std::string> names;
    for (const LocalFile& file : files) names.push_back(file.name);
    return names;
}

TEST(PlanUploadTest, SendsNewAndChangedInOrderAndRemovesOnlyRecordedLeftovers) {
    test::TempDir dir;
    UploadManifest record = UploadManifest::Load(dir.path(), "sftp://h/x/");
    record.put("page.html", {10, 1});
    record.put("slider0.jpg", {100, 2});
    record.put("slider1.jpg", {100, 3});
    record.put("slider9.jpg", {100, 4});  // a deleted item's
    record.put("tessaline.js", {50, 5});
    const std::vector<LocalFile> files = {
        File("slider0.jpg", FileRole::Picture, 100, 2),        // unchanged
        File("slider1.jpg", FileRole::Picture, 100, 33),       // same size, other bytes
        File("slider2.jpg", FileRole::Picture, 7, 6),          // new
        File("tessaline.js", FileRole::StyleOrEngine, 51, 5),  // other size
        File("tessalinecfg.js", FileRole::ConfigScript, 8, 7), File("page.html", FileRole::Page, 10, 1),
    };
    const UploadPlan plan = PlanUpload(files, record);
    EXPECT_EQ(Names(plan.puts),
              (std::vector<std::string>{"slider1.jpg", "slider2.jpg", "tessaline.js", "tessalinecfg.js"}));
    EXPECT_EQ(Names(plan.unchanged), (std::vector<std::string>{"slider0.jpg", "page.html"}));
    EXPECT_EQ(plan.removals, std::vector<std::string>{"slider9.jpg"});
    EXPECT_EQ(plan.bytesToSend(), 100u + 7 + 51 + 8);

    // Checking the server: a file it lacks or holds at another size goes
    // again; the unrecorded user's file there is never removed.
    const std::vector<RemoteEntry> listing = {{"slider0.jpg", 99}, {"mine.txt", 3}, {"slider9.jpg", 100}};
    const UploadPlan checked = PlanUpload(files, record, listing);
    EXPECT_EQ(Names(checked.puts),
              (std::vector<std::string>{"slider0.jpg", "slider1.jpg", "slider2.jpg", "tessaline.js",
                                        "tessalinecfg.js", "page.html"}));
    EXPECT_EQ(checked.removals, std::vector<std::string>{"slider9.jpg"});
}

TEST(UploadManifestTest, KeepsEachServerApartAndRefusesADamagedRecord) {
    test::TempDir dir;
    UploadManifest one = UploadManifest::Load(dir.path(), "sftp://a/x/");
    one.put("name with spaces.jpg", {12, 0xfedcba9876543210ULL});
    one.save();
    EXPECT_EQ(UploadManifest::Load(dir.path(), "sftp://a/x/").files(), one.files());
    EXPECT_TRUE(UploadManifest::Load(dir.path(), "sftp://a/y/").files().empty());
    for (const char* damage : {"12\tzz\tname.jpg", "12\t1\t../x", "12\t1", "-1\t1\tname.jpg"}) {
        test::WriteBytes(one.path(),
                         std::string("Marivel upload record 1\r\nsftp://a/x/\r\n") + damage + "\r\n");
        EXPECT_THROW(UploadManifest::Load(dir.path(), "sftp://a/x/"), Error) << damage;
    }
}

TEST(TemporaryNameTest, IsFixedInLengthAndToldApartFromUserFiles) {
    const std::string temporary = TemporaryRemoteName(std::string(250, 'p') + ".html");
    EXPECT_TRUE(IsTemporaryRemoteName(temporary));
    EXPECT_LT(temporary.size(), 40u);
    EXPECT_NE(TemporaryRemoteName("a.jpg"), TemporaryRemoteName("b.jpg"));
    for (const char* user :
         {".marivel-upload-0123.part", "slider0.jpg", ".marivel-upload-0123456789abcdeg.part"})
        EXPECT_FALSE(IsTemporaryRemoteName(user)) << user;
}

TEST(ServerListingTest, ReadsLongListingsAsHostile) {
    const std::string huge(300, 'h');
    const std::string listing =
        "drwxr-xr-x    2 0 0 4096 Dec 08 23:31 .\r\n"
        "-rw-r--r--    1 0 0 4903 Dec 08 23:31 slider0.jpg\r\n"
        "-rw-r--r--    1 0 0 12 Dec 08 23:31  leading blank.jpg\n"
        "-rw-r--r--    1 0 0 5 Dec 08 23:31 ../../etc/passwd\n"
        "-rw-r--r--    1 0 0 5 Dec 08 23:31 ..\n"
        "-rw-r--r--    1 0 0 5 Dec 08 23:31 " +
        huge +
        "\n"
        "-rw-r--r--    1 0 0 -5 Dec 08 23:31 negative\n"
        "-rw-r--r--    1 0 0 99999999999999999999999 Dec 08 23:31 overflow\n"
        "lrwxrwxrwx    1 0 0 11 Dec 08 23:31 link -> /etc/passwd\n"
        "-rw-r--r--    1 0 0 7 Dec 08\n"
        "-rw-r--r--    1 0 0 7 Dec 08 23:31 last";
    const std::vector<RemoteEntry> entries = ParseLongListing(listing);
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].name, "slider0.jpg");
    EXPECT_EQ(entries[0].size, 4903u);
    EXPECT_EQ(entries[1].name, " leading blank.jpg");
    EXPECT_EQ(entries[2].name, "last");
}

TEST(ServerListingTest, ReadsPropfindAnswersAsHostile) {
    const std::string xml =
        "<?xml version=\"1.0\"?><D:multistatus xmlns:D=\"DAV:\">"
        "<D:response><D:href>/site/</D:href><D:propstat><D:prop><D:resourcetype><D:collection/>"
        "</D:resourcetype></D:prop></D:propstat></D:response>"
        "<D:response><D:href>/site/a%20b.jpg</D:href><D:propstat><D:prop><D:getcontentlength>12"
        "</D:getcontentlength><D:resourcetype/></D:prop></D:propstat></D:response>"
        "<d:response><d:href>https://host/site/x&amp;y.js</d:href><d:propstat><d:prop><d:getcontentlength>3"
        "</d:getcontentlength></d:prop></d:propstat></d:response>"
        "<D:response><D:href>/site/..%2F..%2Fetc</D:href><D:getcontentlength>1</D:getcontentlength></"
        "D:response>"
        "<D:response><D:href>/site/sub/deep.jpg</D:href><D:getcontentlength>1</D:getcontentlength></"
        "D:response>"
        "<D:response><D:href>/other/z.jpg</D:href><D:getcontentlength>1</D:getcontentlength></D:response>"
        "<D:response><D:href>/site/nolength.jpg</D:href></D:response>"
        "<D:response><D:href>/site/unclosed.jpg</D:href><D:getcontentlength>1";
    const std::vector<RemoteEntry> entries = ParsePropfindListing(xml, "/site/");
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].name, "a b.jpg");
    EXPECT_EQ(entries[0].size, 12u);
    EXPECT_EQ(entries[1].name, "x&y.js");
}

}  // namespace
}  // namespace marivel
