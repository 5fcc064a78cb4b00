// The file transfer between two machines' tables over a real reliable
// connection on loopback (support/xfer_pair.h): files arrive byte for byte
// or not at all, queued sends take turns, refusals and broken transfers
// leave nothing behind, and every malformed message is refused before a
// byte is written.

#include "network/multi_xfer.h"
#include "network/multi_xfer_internal.h"

#include "cfile/cfile.h"
#include "cfile/cfile_internal.h"
#include "io/timer.h"
#include "support/net_state.h"
#include "support/net_test_kit.h"
#include "support/test_util.h"
#include "support/xfer_pair.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using testutil::ScopedNetLog;
using testutil::XferMachine;
using testutil::XferMessage;
using testutil::XferPair;
using testutil::xfer_disk_path;
using testutil::xfer_folder_files;
using testutil::xfer_header_packet;
using testutil::xfer_test_bytes;
using Bytes = std::vector<ubyte>;
using Names = std::vector<std::string>;

class XferTransfer : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved_.reset(new testutil::SavedNetState());
        log_.reset(new ScopedNetLog());
        pair_.reset(new XferPair());
    }
    void TearDown() override
    {
        pair_.reset();
        testutil::forget_received_missions();
        log_.reset();
        saved_.reset();
    }

    XferMachine &sender() { return pair_->sender(); }
    XferMachine &receiver() { return pair_->receiver(); }

    // A file of the bytes in the sender's missions folder.
    void put_source(const std::string &name, const std::string &bytes)
    {
        testutil::write_file(xfer_disk_path(CF_TYPE_MISSIONS, name), bytes);
    }
    int send(const std::string &name, int flags = 0, int path_type = CF_TYPE_MISSIONS)
    {
        XferMachine::Use use(sender());
        return xfer_send_file(sender().socket, name.c_str(), path_type, flags);
    }
    int status(XferMachine &m, int slot)
    {
        XferMachine::Use use(m);
        return xfer_slot_status(slot);
    }
    int slots_in_use(XferMachine &m)
    {
        int n = 0;
        for (const xfer_slot &s : m.table.slots) {
            n += (s.flags & XFER_IN_USE) != 0;
        }
        return n;
    }
    // The receiver accepts into its default folder, releasing its slots by
    // itself.
    void receiver_accepts()
    {
        receiver().incoming = [](int slot) { xfer_slot_toggle_flags(slot, XFER_AUTO_RELEASE); };
    }
    std::string received(const std::string &name)
    {
        return testutil::read_file(xfer_disk_path(CF_TYPE_MULTI_CACHE, name));
    }
    // The checksum a sender would announce for the bytes.
    int checksum_of(const std::string &bytes)
    {
        testutil::write_file(xfer_disk_path(CF_TYPE_CACHE, "sum.bin"), bytes);
        ushort sum = 0;
        EXPECT_EQ(cf_checksum_file_16("sum.bin", &sum, -1, CF_TYPE_CACHE), 1);
        cf_delete("sum.bin", CF_TYPE_CACHE);
        return sum;
    }

    std::unique_ptr<testutil::SavedNetState> saved_;
    std::unique_ptr<ScopedNetLog> log_;
    std::unique_ptr<XferPair> pair_;
};

std::vector<int> chunk_lengths(const XferMachine &m)
{
    std::vector<int> lengths;
    for (const XferMessage &msg : m.received) {
        if (msg.sub_type == XFER_PACKET_DATA) {
            lengths.push_back(msg.chunk_length);
        }
    }
    return lengths;
}

Bytes packet(std::initializer_list<int> bytes)
{
    Bytes p;
    for (int b : bytes) {
        p.push_back((ubyte)b);
    }
    return p;
}

// Files of every size class arrive identical, in chunks of at most 486
// bytes less the name's length, with no temporary file left; both ends
// keep status 0 until their owners release them.
TEST_F(XferTransfer, FilesArriveByteForByteInChunksOfTheNamesRoom)
{
    struct Case {
        const char *name;
        int size;
        std::vector<int> chunks;  // empty: not checked beyond the sum
    };
    const std::vector<Case> cases = {
        {"mission0.cv2", 0, {}},
        {"mission1.cv2", 474, {474}},
        {"mission2.cv2", 1000, {474, 474, 52}},
        {"a.cv2", 1000, {481, 481, 38}},
        {"portrait.pcx", XFER_MAX_IMAGE_BYTES, {}},
    };
    receiver().incoming = [](int) {};
    int seed = 1;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string bytes = xfer_test_bytes(c.size, seed++);
        put_source(c.name, bytes);
        receiver().received.clear();
        const int out = send(c.name);
        ASSERT_GE(out, 0);
        EXPECT_EQ(status(sender(), out), XFER_STATUS_IN_PROGRESS);
        ASSERT_TRUE(pair_->step_until([&] { return status(sender(), out) == XFER_STATUS_SUCCESS; }, 60000));
        int in;
        {
            XferMachine::Use use(receiver());
            in = xfer_find_by_name(c.name);
        }
        ASSERT_GE(in, 0);
        EXPECT_EQ(status(receiver(), in), XFER_STATUS_SUCCESS);
        EXPECT_EQ(received(c.name), bytes);
        const std::vector<int> lengths = chunk_lengths(receiver());
        if (!c.chunks.empty() || c.size == 0) {
            EXPECT_EQ(lengths, c.chunks);
        }
        int sum = 0;
        for (int n : lengths) {
            sum += n;
            EXPECT_LE(n, XFER_CHUNK_ROOM - (int)std::strlen(c.name));
        }
        EXPECT_EQ(sum, c.size);
        EXPECT_EQ(receiver().count(XFER_PACKET_END), 1);
        {
            XferMachine::Use use(sender());
            xfer_slot_release(out);
            EXPECT_EQ(xfer_slot_status(out), XFER_STATUS_NONE);
        }
        {
            XferMachine::Use use(receiver());
            xfer_slot_release(in);
            EXPECT_EQ(xfer_slot_status(in), XFER_STATUS_NONE);
        }
        // The received file stays, without any temporary beside it.
        EXPECT_EQ(received(c.name), bytes);
        for (const std::string &f : xfer_folder_files(CF_TYPE_MULTI_CACHE)) {
            EXPECT_EQ(f.find(XFER_TEMP_PREFIX), std::string::npos) << f;
        }
    }
    EXPECT_EQ(xfer_folder_files(CF_TYPE_MULTI_CACHE),
              (Names{"a.cv2", "mission0.cv2", "mission1.cv2", "mission2.cv2", "portrait.pcx"}));
}

// The reliable layer carries the transfer over a link that loses,
// duplicates and reorders datagrams.
TEST_F(XferTransfer, SeveralChunksArriveOverALossyLink)
{
    lossy_link_config config;
    config.seed = 7;
    config.loss = 0.2;
    config.duplicate = 0.1;
    config.reorder = 0.1;
    config.delay_ms = 10;
    sender().endpoint->set_link(config);
    receiver().endpoint->set_link(config);
    receiver_accepts();
    const std::string bytes = xfer_test_bytes(5000, 3);
    put_source("lossy.cv2", bytes);
    const int out = send("lossy.cv2", XFER_AUTO_RELEASE);
    ASSERT_GE(out, 0);
    ASSERT_TRUE(pair_->step_until([&] { return slots_in_use(sender()) == 0 && slots_in_use(receiver()) == 0; },
                                  120000));
    EXPECT_EQ(received("lossy.cv2"), bytes);
    EXPECT_EQ(xfer_folder_files(CF_TYPE_MULTI_CACHE), (Names{"lossy.cv2"}));
}

// Queued sends to one socket run one after another: the second waits in
// status 5 and sends no header until the first has ended and freed its
// slot.
TEST_F(XferTransfer, QueuedSendsToOneSocketTakeTurns)
{
    receiver_accepts();
    put_source("first.pcx", xfer_test_bytes(2000, 1));
    put_source("second.pcx", xfer_test_bytes(700, 2));
    const int first = send("first.pcx", XFER_QUEUED | XFER_AUTO_RELEASE);
    const int second = send("second.pcx", XFER_QUEUED | XFER_AUTO_RELEASE);
    ASSERT_EQ(first, 0);
    ASSERT_EQ(second, 1);
    EXPECT_EQ(status(sender(), first), XFER_STATUS_QUEUED);
    EXPECT_EQ(status(sender(), second), XFER_STATUS_QUEUED);
    pair_->step();
    EXPECT_EQ(status(sender(), first), XFER_STATUS_IN_PROGRESS);
    EXPECT_EQ(status(sender(), second), XFER_STATUS_QUEUED);
    bool second_waited = true;
    ASSERT_TRUE(pair_->step_until(
        [&] {
            if (status(sender(), first) == XFER_STATUS_IN_PROGRESS && status(sender(), second) != XFER_STATUS_QUEUED) {
                second_waited = false;
            }
            return slots_in_use(sender()) == 0 && slots_in_use(receiver()) == 0;
        },
        60000));
    EXPECT_TRUE(second_waited);
    // The receiver saw the first transfer end before the second began.
    Names order;
    for (const XferMessage &m : receiver().received) {
        if (m.sub_type == XFER_PACKET_HEADER) {
            order.push_back(m.name);
        } else if (m.sub_type == XFER_PACKET_END) {
            order.push_back("end");
        }
    }
    EXPECT_EQ(order, (Names{"first.pcx", "end", "second.pcx", "end"}));
    EXPECT_EQ(received("first.pcx"), xfer_test_bytes(2000, 1));
    EXPECT_EQ(received("second.pcx"), xfer_test_bytes(700, 2));
}

// Announced names and sizes that may not reach the disk are refused at the
// header: a refusal with the header's signature, no slot taken, the
// incoming-file decision never asked, nothing written.
TEST_F(XferTransfer, HeadersWithBadNamesOrSizesAreRefusedWithoutAWrite)
{
    receiver_accepts();
    struct Case {
        const char *what;
        std::string name;
        int size;
    };
    const std::vector<Case> cases = {
        {"33 characters", std::string(29, 'n') + ".cv2", 10},
        {"a folder", "maps/x.cv2", 10},
        {"a parent folder", "../x.cv2", 10},
        {"a backslash", "maps\\x.cv2", 10},
        {"a drive colon", "c:x.cv2", 10},
        {"a dot", ".", 10},
        {"two dots", "..", 10},
        {"empty", "", 10},
        {"a control character", "bad\x01.cv2", 10},
        {"a zero byte", std::string("bad\0x.cv2", 9), 10},
        {"a negative size", "neg.cv2", -1},
        {"an image past 64 KB", "big.pcx", XFER_MAX_IMAGE_BYTES + 1},
        {"a mission past 16 MB", "big.cv2", XFER_MAX_FILE_BYTES + 1},
    };
    int signature = 100;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        sender().received.clear();
        pair_->send_raw(sender(), xfer_header_packet(signature, c.name, c.size, 0));
        ASSERT_TRUE(pair_->step_until([&] { return !sender().received.empty(); }, 2000));
        ASSERT_EQ(sender().received.size(), 1u);
        EXPECT_EQ(sender().received[0].sub_type, XFER_PACKET_NAK);
        EXPECT_EQ(sender().received[0].signature, signature);
        EXPECT_EQ(slots_in_use(receiver()), 0);
        signature++;
    }
    EXPECT_TRUE(receiver().announced.empty());
    EXPECT_TRUE(xfer_folder_files(CF_TYPE_MULTI_CACHE).empty());
    EXPECT_TRUE(xfer_folder_files(CF_TYPE_MISSIONS).empty());
    // The largest sizes allowed are announced.
    for (const char *name : {"edge.pcx", "edge.cv2"}) {
        const int size = std::string(name) == "edge.pcx" ? XFER_MAX_IMAGE_BYTES : XFER_MAX_FILE_BYTES;
        sender().received.clear();
        pair_->send_raw(sender(), xfer_header_packet(signature++, name, size, 0));
        ASSERT_TRUE(pair_->step_until([&] { return !sender().received.empty(); }, 2000));
        EXPECT_EQ(sender().received[0].sub_type, XFER_PACKET_ACK) << name;
    }
}

// A refusal by the incoming-file decision, or a folder that cannot take
// the file, aborts the sender: its slot is free at once.
TEST_F(XferTransfer, RefusedByTheDecisionOrAMissingFolderFreesTheSender)
{
    put_source("refused.cv2", xfer_test_bytes(900, 4));
    for (const char *how : {"decision", "folder"}) {
        SCOPED_TRACE(how);
        if (std::string(how) == "decision") {
            receiver().incoming = [](int slot) { xfer_slot_toggle_flags(slot, XFER_REJECT); };
        } else {
            receiver().incoming = [](int) {};
            // A plain file where the folder should be.
            std::string folder = xfer_disk_path(CF_TYPE_MULTI_CACHE, "x");
            folder.erase(folder.rfind('/'));
            testutil::write_file(folder, "not a folder");
        }
        const int out = send("refused.cv2");
        ASSERT_GE(out, 0);
        ASSERT_TRUE(pair_->step_until([&] { return status(sender(), out) == XFER_STATUS_NONE; }, 3000));
        EXPECT_EQ(sender().count(XFER_PACKET_NAK), 1);
        sender().received.clear();
        EXPECT_EQ(slots_in_use(receiver()), 0);
        EXPECT_EQ(receiver().count(XFER_PACKET_DATA), 0);
    }
    EXPECT_EQ(receiver().announced, (Names{"refused.cv2", "refused.cv2"}));
    EXPECT_TRUE(xfer_folder_files(CF_TYPE_MULTI_CACHE).empty());
}

// A file whose bytes do not match the announced checksum leaves nothing on
// the receiver and no answer: the sender times out 10 s after its end of
// file, keeping status 3 or freeing its slot by itself.
TEST_F(XferTransfer, ACorruptedFileLeavesNothingAndTheSenderTimesOut)
{
    for (bool auto_release : {false, true}) {
        SCOPED_TRACE(auto_release ? "auto release" : "owner releases");
        receiver().incoming = [](int) {};
        receiver().received.clear();
        sender().received.clear();
        put_source("broken.cv2", xfer_test_bytes(1500, 5));
        const int out = send("broken.cv2", auto_release ? XFER_AUTO_RELEASE : 0);
        ASSERT_GE(out, 0);
        // The header announces a checksum the bytes do not add up to, as
        // when a chunk is damaged on its way.
        sender().table.slots[out].checksum ^= 0x5A5A;
        ASSERT_TRUE(pair_->step_until([&] { return receiver().count(XFER_PACKET_END) == 1; }, 5000));
        pair_->step();
        EXPECT_EQ(slots_in_use(receiver()), 0);
        EXPECT_TRUE(xfer_folder_files(CF_TYPE_MULTI_CACHE).empty());
        EXPECT_EQ(status(sender(), out), XFER_STATUS_IN_PROGRESS);
        pair_->step_until([] { return false; }, XFER_TIMEOUT_MS - 200, 50);
        EXPECT_EQ(status(sender(), out), XFER_STATUS_IN_PROGRESS);
        pair_->step_until([&] { return status(sender(), out) != XFER_STATUS_IN_PROGRESS; }, 1000, 50);
        EXPECT_EQ(status(sender(), out), auto_release ? XFER_STATUS_NONE : XFER_STATUS_TIMED_OUT);
        // The final-ack wait got no answer at all.
        EXPECT_EQ(sender().count(XFER_PACKET_ACK), 1 + 4);
        EXPECT_EQ(sender().count(XFER_PACKET_NAK), 0);
        XferMachine::Use use(sender());
        xfer_slot_release(out);
    }
}

// A silent peer times a transfer out on either end 10 s after its last
// message; a timed-out receiver leaves no file once released.
TEST_F(XferTransfer, SilentPeersTimeTransfersOut)
{
    put_source("quiet.cv2", xfer_test_bytes(3000, 7));
    for (bool auto_release : {false, true}) {
        SCOPED_TRACE(auto_release ? "auto release" : "owner releases");
        receiver().silent = true;
        const int out = send("quiet.cv2", auto_release ? XFER_AUTO_RELEASE : 0);
        ASSERT_GE(out, 0);
        pair_->step_until([] { return false; }, XFER_TIMEOUT_MS - 100, 50);
        EXPECT_EQ(status(sender(), out), XFER_STATUS_IN_PROGRESS);
        pair_->step_until([] { return false; }, 300, 50);
        EXPECT_EQ(status(sender(), out), auto_release ? XFER_STATUS_NONE : XFER_STATUS_TIMED_OUT);
        {
            XferMachine::Use use(sender());
            xfer_slot_release(out);
        }
        receiver().silent = false;
        // Whatever the silent receiver missed is old news now.
        pair_->step();
        XferMachine::Use use(receiver());
        xfer_reset_all();
    }

    // The sender goes silent after the first chunk: the receiver's slot
    // times out with the partial file, which its release removes.
    receiver().incoming = [](int) {};
    const int out = send("quiet.cv2");
    ASSERT_TRUE(pair_->step_until([&] { return receiver().count(XFER_PACKET_DATA) >= 1; }, 3000, 1));
    sender().silent = true;
    int in;
    {
        XferMachine::Use use(receiver());
        in = xfer_find_by_name("quiet.cv2");
    }
    ASSERT_GE(in, 0);
    pair_->step_until([&] { return status(receiver(), in) != XFER_STATUS_IN_PROGRESS; }, XFER_TIMEOUT_MS + 500, 50);
    EXPECT_EQ(status(receiver(), in), XFER_STATUS_TIMED_OUT);
    {
        XferMachine::Use use(receiver());
        xfer_slot_release(in);
    }
    EXPECT_TRUE(xfer_folder_files(CF_TYPE_MULTI_CACHE).empty());
    {
        XferMachine::Use use(sender());
        xfer_slot_release(out);
    }
}

// Bodies whose lengths run past their end are malformed: the body is
// refused whole (-1) and nothing is acted on; a chunk past the announced
// size is refused and the transfer aborted with nothing left on disk.
TEST_F(XferTransfer, MalformedBodiesAndOversizedChunksWriteNothing)
{
    receiver().incoming = [](int) {};
    const Bytes good = xfer_header_packet(7, "fine.cv2", 10, 0);
    struct Case {
        const char *what;
        Bytes packet;
    };
    Bytes negative = good;
    negative[4] = negative[5] = negative[6] = negative[7] = 0xFF;
    Bytes past = good;
    past[4] = 200;
    Bytes cut = good;
    cut.resize(cut.size() - 1);
    const std::vector<Case> cases = {
        {"empty body", packet({0xD7})},
        {"sub-type alone", packet({0xD7, 0})},
        {"signature cut", packet({0xD7, 0, 7})},
        {"negative name length", negative},
        {"name past the body", past},
        {"checksum cut", cut},
        {"chunk past the body", packet({0xD7, 3, 7, 0, 10, 0, 1, 2, 3})},
        {"chunk length cut", packet({0xD7, 3, 7, 0, 10})},
    };
    XferMachine::Use use(receiver());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(xfer_process_packet(c.packet.data() + 1, (int)c.packet.size() - 1, receiver().socket), -1);
        EXPECT_EQ(slots_in_use(receiver()), 0);
    }
    EXPECT_TRUE(receiver().announced.empty());
    EXPECT_TRUE(xfer_folder_files(CF_TYPE_MULTI_CACHE).empty());

    // An unknown sub-type counts its three bytes and does nothing.
    const Bytes unknown = packet({0xD7, 9, 7, 0, 0xAA});
    EXPECT_EQ(xfer_process_packet(unknown.data() + 1, 4, receiver().socket), 3);

    // Ten bytes announced, eleven sent.
    const std::string bytes = xfer_test_bytes(11, 8);
    const Bytes header = xfer_header_packet(8, "over.cv2", 10, checksum_of(bytes.substr(0, 10)));
    EXPECT_EQ(xfer_process_packet(header.data() + 1, (int)header.size() - 1, receiver().socket),
              (int)header.size() - 1);
    EXPECT_EQ(slots_in_use(receiver()), 1);
    Bytes chunk = packet({0xD7, 3, 8, 0, 11, 0});
    chunk.insert(chunk.end(), bytes.begin(), bytes.end());
    EXPECT_EQ(xfer_process_packet(chunk.data() + 1, (int)chunk.size() - 1, receiver().socket), 5 + 11);
    EXPECT_EQ(slots_in_use(receiver()), 0);
    EXPECT_TRUE(xfer_folder_files(CF_TYPE_MULTI_CACHE).empty());
}

// The received copy replaces an old one only at the verified end, by
// renaming over it in the slot's own folder: a broken transfer keeps the
// old copy, and a copy in another folder is never touched.
TEST_F(XferTransfer, AnOldCopyIsReplacedOnlyByAVerifiedFile)
{
    receiver().incoming = [](int slot) { xfer_slot_toggle_flags(slot, XFER_AUTO_RELEASE); };
    const std::string old_copy = "old multidata copy";
    testutil::write_file(xfer_disk_path(CF_TYPE_MULTI_CACHE, "Duel.cv2"), old_copy);
    const std::string source = xfer_test_bytes(1200, 9);
    put_source("duel.cv2", source);

    // Broken: the old copy stays.
    const int broken = send("DUEL.cv2", XFER_AUTO_RELEASE);
    ASSERT_GE(broken, 0);
    sender().table.slots[broken].checksum ^= 0x5A5A;
    ASSERT_TRUE(pair_->step_until([&] { return receiver().count(XFER_PACKET_END) == 1; }, 5000));
    pair_->step();
    EXPECT_EQ(received("Duel.cv2"), old_copy);
    EXPECT_EQ(xfer_folder_files(CF_TYPE_MULTI_CACHE), (Names{"Duel.cv2"}));

    // Whole: renamed over the old copy (its name matched without regard
    // to case), the missions folder's copy untouched.
    const int whole = send("duel.cv2", XFER_AUTO_RELEASE);
    ASSERT_GE(whole, 0);
    ASSERT_TRUE(pair_->step_until([&] { return status(sender(), whole) == XFER_STATUS_NONE &&
                                               receiver().count(XFER_PACKET_END) == 2; }, 5000));
    EXPECT_EQ(received("Duel.cv2"), source);
    EXPECT_EQ(xfer_folder_files(CF_TYPE_MULTI_CACHE).size(), 1u);
    EXPECT_EQ(testutil::read_file(xfer_disk_path(CF_TYPE_MISSIONS, "duel.cv2")), source);
}

// A mission file written by a transfer is listed in the user folder, so a
// later run still knows it; images are not listed.
TEST_F(XferTransfer, ReceivedMissionFilesAreListedAcrossRuns)
{
    receiver_accepts();
    put_source("gift.cv2", xfer_test_bytes(600, 11));
    put_source("face.pcx", xfer_test_bytes(600, 12));
    EXPECT_EQ(multi_xfer_is_received_file("gift.cv2"), 0);
    ASSERT_GE(send("gift.cv2", XFER_AUTO_RELEASE), 0);
    ASSERT_GE(send("face.pcx", XFER_AUTO_RELEASE), 0);
    ASSERT_TRUE(pair_->step_until([&] { return slots_in_use(sender()) == 0; }, 10000));
    EXPECT_EQ(multi_xfer_is_received_file("gift.cv2"), 1);
    EXPECT_EQ(multi_xfer_is_received_file("GIFT"), 1);
    EXPECT_EQ(multi_xfer_is_received_file("face.pcx"), 0);

    // The next run of the program, with the same user folder.
    const std::string user = cfile_user_dir();
    cfile_exit();
    cfile_set_user_dir(user.c_str());
    ASSERT_EQ(cfile_init((log_->game_root() + "/cv2.exe").c_str()), 0);
    cfile_set_user_dir(nullptr);
    EXPECT_EQ(multi_xfer_is_received_file("Gift.cv2"), 1);
    EXPECT_EQ(multi_xfer_is_received_file(""), 0);
    EXPECT_EQ(multi_xfer_is_received_file(nullptr), 0);
}

// Every new outgoing transfer takes the next signature; after 65536 the
// counter wraps to 0, and neither a new level nor a reset restarts it.
TEST_F(XferTransfer, TheSignatureCounterWrapsAndIsNeverReset)
{
    put_source("empty.cv2", "");
    XferMachine::Use use(sender());
    const ushort start = sender().table.next_signature;
    for (int i = 0; i < 65536; i++) {
        const int slot = xfer_send_file(sender().socket, "empty.cv2", CF_TYPE_MISSIONS, 0);
        ASSERT_EQ(slot, 0);
        ASSERT_EQ(sender().table.slots[0].signature, (ushort)(start + i));
        xfer_slot_release(slot);
        if (i == 1000) {
            xfer_init(nullptr);
            xfer_reset_all();
        }
    }
    EXPECT_EQ(sender().table.next_signature, start);
    const int slot = xfer_send_file(sender().socket, "empty.cv2", CF_TYPE_MISSIONS, 0);
    EXPECT_EQ(sender().table.slots[slot].signature, start);
}

// The queries of a slot: status codes in their order, names found without
// regard to case, the flag toggle, progress, and nothing for free slots.
TEST_F(XferTransfer, SlotQueriesFollowTheFlags)
{
    XferMachine::Use use(sender());
    xfer_slot *slots = sender().table.slots;
    struct Case {
        int flags;
        int status;
    };
    const std::vector<Case> cases = {
        {0, XFER_STATUS_NONE},
        {XFER_IN_USE | XFER_TIMED_OUT | XFER_FAILED | XFER_SUCCEEDED, XFER_STATUS_TIMED_OUT},
        {XFER_IN_USE | XFER_FAILED | XFER_SUCCEEDED, XFER_STATUS_FAILED},
        {XFER_IN_USE | XFER_SUCCEEDED | XFER_QUEUED, XFER_STATUS_SUCCESS},
        {XFER_IN_USE | XFER_SENDING, XFER_STATUS_IN_PROGRESS},
        {XFER_IN_USE | XFER_QUEUED | XFER_QUEUE_ACTIVE, XFER_STATUS_IN_PROGRESS},
        {XFER_IN_USE | XFER_QUEUED, XFER_STATUS_QUEUED},
    };
    for (const Case &c : cases) {
        slots[5].flags = c.flags;
        EXPECT_EQ(xfer_slot_status(5), c.status) << std::hex << c.flags;
    }
    slots[5] = xfer_slot{};
    for (int bad : {-1, XFER_MAX_SLOTS}) {
        EXPECT_EQ(xfer_slot_status(bad), XFER_STATUS_NONE);
        EXPECT_EQ(xfer_slot_filename(bad), nullptr);
        EXPECT_EQ(xfer_slot_socket(bad), -1);
        xfer_slot_release(bad);
    }
    EXPECT_EQ(xfer_slot_filename(5), nullptr);
    EXPECT_EQ(xfer_slot_path_type(5), -1);
    EXPECT_EQ(xfer_slot_progress(5), -1.0f);
    EXPECT_EQ(xfer_slot_toggle_flags(5, XFER_REJECT), 0);

    put_source("Query.cv2", xfer_test_bytes(400, 13));
    const int slot = xfer_send_file(sender().socket, "Query.cv2", CF_TYPE_MISSIONS, 0);
    ASSERT_EQ(slot, 0);
    EXPECT_EQ(xfer_find_by_name("query.CV2"), slot);
    EXPECT_EQ(xfer_find_by_name("other.cv2"), -1);
    EXPECT_STREQ(xfer_slot_filename(slot), "Query.cv2");
    EXPECT_EQ(xfer_slot_socket(slot), sender().socket);
    EXPECT_EQ(xfer_slot_progress(slot), 0.0f);
    slots[slot].bytes_done = 100;
    EXPECT_EQ(xfer_slot_progress(slot), 0.25f);
    const int with = xfer_slot_toggle_flags(slot, XFER_AUTO_RELEASE);
    EXPECT_TRUE(with & XFER_AUTO_RELEASE);
    EXPECT_FALSE(xfer_slot_toggle_flags(slot, XFER_AUTO_RELEASE) & XFER_AUTO_RELEASE);
    xfer_slot_set_path_type(slot, CF_TYPE_DATA);
    EXPECT_EQ(xfer_slot_path_type(slot), CF_TYPE_DATA);

    // Missing files and names that cannot travel are not sent.
    EXPECT_EQ(xfer_send_file(sender().socket, "absent.cv2", CF_TYPE_MISSIONS, 0), -1);
    EXPECT_EQ(xfer_send_file(sender().socket, (std::string(30, 'q') + ".cv2").c_str(), CF_TYPE_MISSIONS, 0), -1);
    // Every slot taken: -1.
    for (int i = 1; i < XFER_MAX_SLOTS; i++) {
        ASSERT_EQ(xfer_send_file(sender().socket, "Query.cv2", CF_TYPE_MISSIONS, 0), i);
    }
    EXPECT_EQ(xfer_send_file(sender().socket, "Query.cv2", CF_TYPE_MISSIONS, 0), -1);
    xfer_reset_all();
    EXPECT_EQ(slots_in_use(sender()), 0);
}

}  // namespace

namespace {

// A new level ends the transfers still open: their files are closed (the
// file layer's 64 handles are not used up level after level) and a
// half-received file leaves nothing behind.
TEST_F(XferTransfer, ANewLevelEndsOpenTransfersWithoutLeaks)
{
    receiver().incoming = [](int) {};
    put_source("level.cv2", xfer_test_bytes(3000, 14));
    const int out = send("level.cv2");
    ASSERT_GE(out, 0);
    ASSERT_TRUE(pair_->step_until([&] { return receiver().count(XFER_PACKET_DATA) >= 1; }, 3000, 1));
    for (XferMachine *m : {&sender(), &receiver()}) {
        XferMachine::Use use(*m);
        xfer_init(nullptr);
        EXPECT_EQ(slots_in_use(*m), 0);
    }
    EXPECT_TRUE(xfer_folder_files(CF_TYPE_MULTI_CACHE).empty());

    XferMachine::Use use(sender());
    for (int level = 0; level < 2 * MAX_CFILE_BLOCKS; level++) {
        ASSERT_EQ(xfer_send_file(sender().socket, "level.cv2", CF_TYPE_MISSIONS, 0), 0) << level;
        xfer_init(nullptr);
    }
}

}  // namespace

namespace {

// Once a transfer has ended its owner reads the result: a repeated end of
// file, a late chunk, acknowledgement or refusal with its signature change
// nothing on either end.
TEST_F(XferTransfer, LateMessagesLeaveAnEndedTransferAlone)
{
    receiver().incoming = [](int) {};
    const std::string bytes = xfer_test_bytes(700, 15);
    put_source("done.cv2", bytes);
    const int out = send("done.cv2");
    ASSERT_GE(out, 0);
    ASSERT_TRUE(pair_->step_until([&] { return status(sender(), out) == XFER_STATUS_SUCCESS; }, 5000));
    int in;
    {
        XferMachine::Use use(receiver());
        in = xfer_find_by_name("done.cv2");
    }
    const int signature = sender().table.slots[out].signature;
    const ubyte lo = (ubyte)(signature & 0xFF);
    const ubyte hi = (ubyte)(signature >> 8);
    {
        XferMachine::Use use(receiver());
        for (const Bytes &late : {packet({0xD7, 4, lo, hi}), packet({0xD7, 3, lo, hi, 2, 0, 9, 9})}) {
            EXPECT_EQ(xfer_process_packet(late.data() + 1, (int)late.size() - 1, receiver().socket),
                      (int)late.size() - 1);
        }
        EXPECT_EQ(xfer_slot_status(in), XFER_STATUS_SUCCESS);
    }
    {
        XferMachine::Use use(sender());
        for (const Bytes &late : {packet({0xD7, 0, lo, hi}), packet({0xD7, 1, lo, hi})}) {
            EXPECT_EQ(xfer_process_packet(late.data() + 1, 3, sender().socket), 3);
        }
        EXPECT_EQ(xfer_slot_status(out), XFER_STATUS_SUCCESS);
    }
    pair_->step();
    EXPECT_EQ(received("done.cv2"), bytes);
}

}  // namespace
