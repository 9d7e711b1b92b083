// --apply run as a process in a folder of its own: the round trip from
// --json through edited records back into the files, judged by Python's
// json; each refusal, with a good file beside the refused one still written;
// malformed EDITS, with nothing written; modes and symbolic links kept. The
// POSIX program only: --apply is not in the Windows builds.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "process.hpp"
#include "scratch_folder.hpp"

namespace ccomments::testing {
namespace {

using file_list = std::vector<std::pair<std::string, std::string>>;

bool runs_posix_program() { return program_text_mode() == text_mode::posix; }

// Comments hard to find under each rule set: raw strings, splices, digit
// separators, header names, trigraphs, bytes that are not UTF-8.
const file_list hard_files = {
    {"classic.c", "char *s = \"/* e */\"; /* one\nline */ int x; // see \\\nint y; /* \xff e */\n"},
    {"modern.cpp",
     "#include <a//e.h>\nauto r = R\"d(/* e */)d\"; // one e \\\n two e\nint n = 1'000; /* three */\n"
     "int t; // trigraph e ??/\nstill e\n"},
};

// Every comment of each file given a new text, by Python, and made with
// --apply: a rescan finds the new texts and the same code.
TEST(Apply, RoundTripFromJsonChangesOnlyComments) {
    if (!runs_posix_program()) {
        GTEST_SKIP() << "--apply is POSIX only";
    }
    const scratch_folder files;
    for (const auto& [name, bytes] : hard_files) {
        files.write(name, bytes);
        files.write(name + ".orig", bytes);
    }
    for (const char* standard : {"classic", "c++17", "c++11", "c11"}) {
        const std::string std_option = std::string("--std=") + standard;
        const process_result result = files.run(
            "cp classic.c.orig classic.c && cp modern.cpp.orig modern.cpp &&\n"
            "\"$1\" " + std_option + " --json classic.c modern.cpp > before.jsonl &&\n"
            "python3 '" CCOMMENTS_ROUND_TRIP "' edit < before.jsonl > edits.jsonl &&\n"
            "\"$1\" " + std_option + " --apply=edits.jsonl &&\n"
            "\"$1\" " + std_option + " --json classic.c modern.cpp > after.jsonl &&\n"
            "python3 '" CCOMMENTS_ROUND_TRIP "' check before.jsonl edits.jsonl after.jsonl classic.c modern.cpp");
        EXPECT_EQ(result.err, "") << standard;
        EXPECT_EQ(result.status, 0) << standard;
    }
}

// --diff changes nothing, and its diff, through patch -p1 and through git
// apply, gives what --apply writes: hunks far apart and near, a change on
// the last line with and without its line end, a file left empty.
TEST(Apply, DiffGivesWhatApplyWrites) {
    if (!runs_posix_program()) {
        GTEST_SKIP() << "--apply is POSIX only";
    }
    const scratch_folder files;
    file_list sources = hard_files;
    sources.emplace_back("far.c", "/* e */\n1\n2\n3\n4\n5\n6\n7\nint e; /* e\ne */ int f;\n1\n2\n3\n4\n5\n6\n// e");
    sources.emplace_back("near.c", "a /* e */\n1\n2\n3\n4\n5\n6\nb /* e */ c /* e */\n");
    sources.emplace_back("last.c", "x;\n/* e */");
    sources.emplace_back("only.c", "/* only e */");
    std::string names;
    for (const auto& [name, bytes] : sources) {
        files.write("old/" + name, bytes);
        names += " " + name;
    }
    const process_result result = files.run(
        "cp -R old new && cp -R old patched && cp -R old git && cd new &&\n"
        "\"$1\" --std=c++17 --json" + names + " > ../c.jsonl &&\n"
        "python3 '" CCOMMENTS_ROUND_TRIP "' edit < ../c.jsonl |\n"
        "  sed 's/\"new_text\": \"\\/\\* only EEE \\*\\/\"/\"new_text\": \"\"/' > ../e.jsonl &&\n"
        "\"$1\" --std=c++17 --apply=../e.jsonl --diff > ../d.patch && diff -r ../old . &&\n"
        "\"$1\" --std=c++17 --apply=../e.jsonl && cd ../patched && patch -s -p1 < ../d.patch && diff -r ../new . &&\n"
        "cd ../git && git init -q && git apply ../d.patch && rm -rf .git && diff -r ../new . &&\n"
        "grep -c '^@@' ../d.patch && wc -c < only.c");
    EXPECT_EQ(result.err, "");
    // A hunk each for four files, two for far.c, whose first two changes
    // have seven lines between them, one for near.c, with six.
    EXPECT_EQ(result.out, "7\n0\n");
    EXPECT_EQ(result.status, 0);
}

// A file of several of the chunks the program reads, lines and comments
// across their edges, some of them edited: patch makes of the old file,
// with the diff, what --apply writes.
TEST(Apply, DiffOfAFileOfManyChunks) {
    if (!runs_posix_program()) {
        GTEST_SKIP() << "--apply is POSIX only";
    }
    const scratch_folder files;
    const process_result result = files.run(R"sh(python3 - "$1" <<'EOF'
import json, subprocess, sys
program = sys.argv[1]
lines = []
for i in range(40000):
    lines.append(f"int v{i}; /* c{i} {'x' * (i % 97)} */" if i % 5 else f"// line {i}")
with open("big.c", "w") as f:
    f.write("\n".join(lines))
records = subprocess.run([program, "--json", "big.c"], check=True, capture_output=True).stdout.splitlines()
with open("edits.jsonl", "w") as f:
    for n, line in enumerate(records):
        record = json.loads(line)
        if n % 11 in (0, 1, 7):
            record["new_text"] = record["text"].replace("c", "d\n", 1) if record["kind"] == "block" else "// edited\n"
        print(json.dumps(record), file=f)
EOF
cp big.c old.c && "$1" --apply=edits.jsonl --diff > d.patch && cmp big.c old.c &&
"$1" --apply=edits.jsonl && mkdir p && cp old.c p/big.c && cd p && patch -s -p1 < ../d.patch && cmp big.c ../big.c &&
[ "$(wc -c < ../big.c)" -gt 1000000 ] && echo same)sh");
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.out, "same\n");
    EXPECT_EQ(result.status, 0);
}

// A diff that cannot be written ends the run with one message: the diffs
// of the files after it would fail the same way.
TEST(Apply, DiffThatCannotBeWrittenEndsTheRun) {
    if (!runs_posix_program()) {
        GTEST_SKIP() << "--apply is POSIX only";
    }
    const scratch_folder files;
    files.write("a.c", "x; /* a */\n");
    files.write("b.c", "x; /* a */\n");
    const std::string edit = R"(","offset":3,"length":7,"text":"/* a */","new_text":"/* b */"})";
    files.write("edits.jsonl", R"({"file":"a.c)" + edit + "\n" + R"({"file":"b.c)" + edit + "\n");
    const process_result result = files.run(R"("$1" --apply=edits.jsonl --diff > /dev/full)");
    EXPECT_EQ(result.err, "ccomments: write error: No space left on device\n");
    EXPECT_EQ(result.status, 1);
}

// A file whose edit is refused, beside one whose edit is made.
struct refusal_case {
    const char* name;
    const char* options;
    const char* bad_file;  // bad.c's bytes
    const char* edit;      // the members of bad.c's record after "file"
    const char* message;   // after "ccomments: bad.c: "
};

void PrintTo(const refusal_case& test_case, std::ostream* out) { *out << test_case.name; }

class ApplyRefusal : public ::testing::TestWithParam<refusal_case> {};

TEST_P(ApplyRefusal, LeavesTheFileAndWritesTheOthers) {
    if (!runs_posix_program()) {
        GTEST_SKIP() << "--apply is POSIX only";
    }
    const refusal_case& c = GetParam();
    const scratch_folder files;
    files.write("bad.c", c.bad_file);
    files.write("good.c", "int a; /* old */\n");
    files.write("edits.jsonl", std::string("{\"file\":\"bad.c\",") + c.edit +
                                   "}\n{\"file\":\"good.c\",\"offset\":7,\"length\":9,\"text\":\"/* old */\","
                                   "\"new_text\":\"/* new */\"}\n");
    const process_result result =
        files.run(std::string("\"$1\" ") + c.options + " --apply=edits.jsonl; s=$?; cat bad.c good.c; exit $s");
    EXPECT_EQ(result.err, std::string("ccomments: bad.c: ") + c.message + "\n");
    EXPECT_EQ(result.out, std::string(c.bad_file) + "int a; /* new */\n");
    EXPECT_EQ(result.status, 1);
}

std::string refusal_name(const ::testing::TestParamInfo<refusal_case>& info) { return info.param.name; }

constexpr const char* changes_code = "offset 2: the replacement would change the code";

INSTANTIATE_TEST_SUITE_P(
    Refusals, ApplyRefusal,
    ::testing::Values(
        refusal_case{"changed_since_read", "", "a /* now */ b\n",
                     R"("offset":2,"length":9,"text":"/* was */","new_text":"/* x */")",
                     "offset 2: the comment here holds other bytes than the edit says"},
        refusal_case{"no_comment_there", "", "a /* x */ b\n",
                     R"("offset":3,"length":7,"text":"/* x */","new_text":"/* y */")", "offset 3: no comment begins here"},
        refusal_case{"block_ends_early", "", "a /* x */ b\n",
                     R"("offset":2,"length":7,"text":"/* x */","new_text":"/* y */ c /* */")", changes_code},
        refusal_case{"line_end_in_line_comment", "", "a // x\nb\n",
                     R"("offset":2,"length":5,"text":"// x\n","new_text":"// y\nc // z\n")", changes_code},
        refusal_case{"splice_ends_line_comment", "--std=c17", "a // x\nb\n",
                     R"("offset":2,"length":5,"text":"// x\n","new_text":"// y\\\n")", changes_code},
        refusal_case{"adds_code", "", "a /* x */ b\n", R"("offset":2,"length":7,"text":"/* x */","new_text":"c")",
                     changes_code},
        refusal_case{"tokens_join", "", "a/**/b\n", R"("offset":1,"length":4,"text":"/**/","new_text":"")",
                     "offset 1: removing the comment would join the code on either side"}),
    refusal_name);

TEST(Apply, SameCommentTwiceIsRefused) {
    if (!runs_posix_program()) {
        GTEST_SKIP() << "--apply is POSIX only";
    }
    const scratch_folder files;
    files.write("a.c", "x; /* a */\n");
    const std::string record = R"({"file":"a.c","offset":3,"length":7,"text":"/* a */","new_text":"/* b */"})";
    files.write("edits.jsonl", record + "\n" + record + "\n");
    const process_result result = files.run(R"("$1" --apply=edits.jsonl; s=$?; cat a.c; exit $s)");
    EXPECT_EQ(result.err, "ccomments: a.c: offset 3: another edit names the same comment\n");
    EXPECT_EQ(result.out, "x; /* a */\n");
    EXPECT_EQ(result.status, 1);
}

// A file that cannot be edited (standard input, as --json names it; a file
// gone; a directory; a FIFO, which is not waited on) is named, and the
// others are still written.
TEST(Apply, FilesThatCannotBeEditedAreNamed) {
    if (!runs_posix_program()) {
        GTEST_SKIP() << "--apply is POSIX only";
    }
    const scratch_folder files;
    files.write("a.c", "x; /* a */\n");
    files.write("d/b.c", "");
    const std::string edit = R"(","offset":3,"length":7,"text":"/* a */","new_text":"/* b */"})";
    files.write("edits.jsonl", R"({"file":"-)" + edit + "\n" + R"({"file":"gone.c)" + edit + "\n" +
                                   R"({"file":"d)" + edit + "\n" + R"({"file":"f.c)" + edit + "\n" +
                                   R"({"file":"a.c)" + edit + "\n");
    const process_result result = files.run(R"(mkfifo f.c; "$1" --apply=edits.jsonl; s=$?; cat a.c; exit $s)");
    EXPECT_EQ(result.err,
              "ccomments: -: standard input cannot be edited in place\n"
              "ccomments: gone.c: No such file or directory\n"
              "ccomments: d: not a regular file\n"
              "ccomments: f.c: not a regular file\n");
    EXPECT_EQ(result.out, "x; /* b */\n");
    EXPECT_EQ(result.status, 1);
}

// A bad line in EDITS: named, and nothing written, not even the file the
// good first line edits.
struct malformed_case {
    const char* name;
    const char* line;    // EDITS's second line
    const char* reason;  // after "ccomments: EDITS:2: "
};

void PrintTo(const malformed_case& test_case, std::ostream* out) { *out << test_case.name; }

class ApplyMalformed : public ::testing::TestWithParam<malformed_case> {};

TEST_P(ApplyMalformed, NamesTheLineAndWritesNothing) {
    if (!runs_posix_program()) {
        GTEST_SKIP() << "--apply is POSIX only";
    }
    const scratch_folder files;
    files.write("a.c", "x; /* a */\n");
    const std::string edits =
        std::string(R"({"file":"a.c","offset":3,"length":7,"text":"/* a */","new_text":"/* b */"})") + "\n" +
        GetParam().line + "\n";
    files.write("edits.jsonl", edits);
    for (const char* operand : {"edits.jsonl", "-"}) {
        const process_result result =
            files.run(std::string("\"$1\" --apply=") + operand + "; s=$?; cat a.c; exit $s", edits);
        EXPECT_EQ(result.err, std::string("ccomments: ") + operand + ":2: " + GetParam().reason + "\n");
        EXPECT_EQ(result.out, "x; /* a */\n");
        EXPECT_EQ(result.status, 1);
    }
}

std::string malformed_name(const ::testing::TestParamInfo<malformed_case>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(
    Lines, ApplyMalformed,
    ::testing::Values(
        malformed_case{"not_json", "{\"file\":", "not JSON"},
        malformed_case{"not_an_object", "[1]", "not a JSON object"},
        malformed_case{"missing_offset", R"({"file":"a.c","length":7,"text":"/* a */","new_text":"/* b */"})",
                       "missing member 'offset'"},
        malformed_case{"missing_file", R"({"offset":3,"length":7,"text":"/* a */","new_text":"/* b */"})",
                       "missing member 'file'"},
        malformed_case{"negative_offset",
                       R"({"file":"a.c","offset":-3,"length":7,"text":"/* a */","new_text":"/* b */"})",
                       "'offset' is not a whole number at least 0"},
        malformed_case{"fractional_length",
                       R"({"file":"a.c","offset":3,"length":7.5,"text":"/* a */","new_text":"/* b */"})",
                       "'length' is not a whole number at least 0"},
        malformed_case{"bad_base64",
                       R"({"file":"a.c","offset":3,"length":7,"text":"/* a */","new_text_base64":"L*8="})",
                       "'new_text_base64' is not base64"},
        malformed_case{"text_not_a_string", R"({"file":"a.c","offset":3,"length":7,"text":7,"new_text":"/* b */"})",
                       "'text' is not a string"}),
    malformed_name);

// A bad line far into EDITS, past what is parsed at once, is named by its
// number however many threads parse the lines, and nothing is written.
TEST(Apply, BadLineFarIntoEditsIsNamed) {
    if (!runs_posix_program()) {
        GTEST_SKIP() << "--apply is POSIX only";
    }
    const scratch_folder files;
    files.write("a.c", "x; /* a */\n");
    const process_result result = files.run(R"(
        echo '{"file":"a.c","offset":3,"length":7,"text":"/* a */","new_text":"/* b */"}' > edits.jsonl
        yes '{"lines":1,"pad":"0123456789012345678901234567890123456789012345678901234567890123456789"}' |
            head -n 99998 >> edits.jsonl
        echo '{"file":' >> edits.jsonl
        for j in 1 2 3; do "$1" -j$j --apply=edits.jsonl; echo $?; done; cat a.c)");
    EXPECT_EQ(result.err,
              "ccomments: edits.jsonl:100000: not JSON\n"
              "ccomments: edits.jsonl:100000: not JSON\n"
              "ccomments: edits.jsonl:100000: not JSON\n");
    EXPECT_EQ(result.out, "1\n1\n1\nx; /* a */\n");
}

// Records without a new text, and members --json writes that an edit does
// not need (an edit's own names inside another member too), are passed over;
// base64 stands for any bytes.
TEST(Apply, TakesJsonRecordsAsWrittenAndBase64) {
    if (!runs_posix_program()) {
        GTEST_SKIP() << "--apply is POSIX only";
    }
    const scratch_folder files;
    files.write("a.c", "x; /* \xff */ // two\n");
    const process_result result = files.run(
        "\"$1\" --json a.c > c.jsonl &&\n"
        "sed -n 1p c.jsonl | sed 's/}$/,\"new_text_base64\":\"LyogLSAqLw==\"}/' > edits.jsonl &&\n"
        "sed -n 2p c.jsonl >> edits.jsonl &&\n"
        "echo '{\"lines\":3,\"nested\":{\"file\":\"a.c\",\"new_text\":\"/* - */\"}}' >> edits.jsonl &&\n"
        "\"$1\" --apply=edits.jsonl && cat a.c");
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.out, "x; /* - */ // two\n");
    EXPECT_EQ(result.status, 0);
}

// What --apply cannot be combined with is a usage error, before EDITS is
// read.
TEST(Apply, UsageErrors) {
    if (!runs_posix_program()) {
        GTEST_SKIP() << "--apply is POSIX only";
    }
    const std::string usage = "Usage: ccomments [OPTION]... [FILE]...\nTry 'ccomments --help' for more information.\n";
    const std::pair<const char*, std::string> cases[] = {
        {"--apply=nope a.c",
         "ccomments: extra operand 'a.c'\n'--apply' edits the files its EDITS name: it takes no file operand\n"},
        {"--apply=nope --json", "ccomments: '--apply' takes no other option but '--std', '--diff' and '-j'\n"},
        {"--apply=nope -r", "ccomments: '--apply' takes no other option but '--std', '--diff' and '-j'\n"},
        {"--diff a.c", "ccomments: '--diff' shows what '--apply' would change: it needs '--apply'\n"},
    };
    for (const auto& [arguments, complaint] : cases) {
        const process_result result = run_shell(std::string("exec \"$1\" ") + arguments, "");
        EXPECT_EQ(result.err, complaint + usage) << arguments;
        EXPECT_EQ(result.out, "") << arguments;
        EXPECT_EQ(result.status, 2) << arguments;
    }
}

// The new file takes the old one's place: its mode kept, a symbolic link
// followed and left a link, no temporary file left.
TEST(Apply, KeepsModeAndLinks) {
    if (!runs_posix_program()) {
        GTEST_SKIP() << "--apply is POSIX only";
    }
    const scratch_folder files;
    files.write("d/a.c", "x; /* a */\n");
    const process_result result = files.run(
        "chmod 751 d/a.c && ln -s d/a.c link.c &&\n"
        "echo '{\"file\":\"link.c\",\"offset\":3,\"length\":7,\"text\":\"/* a */\",\"new_text\":\"/* bb */\"}' |\n"
        "\"$1\" --apply=- && test -L link.c && stat -c %a d/a.c && cat d/a.c && ls -A d");
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.out, "751\nx; /* bb */\na.c\n");
    EXPECT_EQ(result.status, 0);
}

// A large file, its every comment edited, with the program killed at
// moments spread over its run: the file always holds its old bytes or its
// new ones, never a mixture.
TEST(Apply, KilledAnyMomentLeavesOldOrNew) {
    if (!runs_posix_program()) {
        GTEST_SKIP() << "--apply is POSIX only";
    }
    const scratch_folder files;
    const process_result result = files.run(R"sh(python3 - "$1" <<'EOF'
import json, os, random, signal, subprocess, sys, time
program = sys.argv[1]
old = b"int a; /* one comment */ int b; // another\n" * 50000
with open("big.c", "wb") as f:
    f.write(old)
records = subprocess.run([program, "--json", "big.c"], check=True, capture_output=True).stdout.splitlines()
with open("edits.jsonl", "w") as f:
    for line in records:
        record = json.loads(line)
        record["new_text"] = record["text"].replace("o", "0")
        print(json.dumps(record), file=f)
start = time.monotonic()
subprocess.run([program, "--apply=edits.jsonl"], check=True)
whole = time.monotonic() - start
new = open("big.c", "rb").read()
assert new != old and len(new) == len(old)
random.seed(26)
for attempt in range(12):
    with open("big.c", "wb") as f:
        f.write(old)
    run = subprocess.Popen([program, "--apply=edits.jsonl"])
    time.sleep(random.uniform(0, whole * 1.2))
    run.send_signal(signal.SIGKILL)
    run.wait()
    now = open("big.c", "rb").read()
    if now not in (old, new):
        sys.exit(f"attempt {attempt}: neither old nor new bytes")
print("ok")
EOF
)sh",
        "", std::chrono::minutes(3));
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.out, "ok\n");
    EXPECT_EQ(result.status, 0);
}

// A file far larger than the program's buffers, with an edit at each end,
// goes through in their memory: the program's peak resident size stays a
// small part of the file's, the bytes between the edits are copied, and no
// temporary file is left.
TEST(Apply, LargeFileInBoundedMemory) {
    if (!runs_posix_program()) {
        GTEST_SKIP() << "--apply is POSIX only";
    }
    const scratch_folder files;
    const process_result result = files.run(R"sh(python3 - "$1" <<'EOF'
import json, resource, subprocess, sys
program, size = sys.argv[1], 256 << 20
with open("big.c", "wb") as f:
    f.write(b"x; /* a */\n")
    f.truncate(size)
    f.seek(0, 2)
    f.write(b"\n/* z */\n")
edits = [{"file": "big.c", "offset": 3, "length": 7, "text": "/* a */", "new_text": "/* bb */"},
         {"file": "big.c", "offset": size + 1, "length": 7, "text": "/* z */", "new_text": ""}]
with open("edits.jsonl", "w") as f:
    for edit in edits:
        print(json.dumps(edit), file=f)
subprocess.run([program, "--apply=edits.jsonl"], check=True)
peak = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss << 10
with open("big.c", "rb") as f:
    head = f.read(1 << 20)
    f.seek(-5, 2)
    tail = f.read()
    length = f.tell()
print(head[:12] == b"x; /* bb */\n", head[12:].count(0) == (1 << 20) - 12, tail == b"\0\0\0\n\n", length == size + 3)
print("peak under 32 MiB" if peak < 32 << 20 else f"peak {peak} bytes")
EOF
ls -A | grep -c ccomments-)sh",
        "", std::chrono::minutes(3));
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.out, "True True True True\npeak under 32 MiB\n0\n");
    EXPECT_EQ(result.status, 1);  // grep -c finds no temporary file
}

// More files than are put in place at once, one refused among them, with
// few descriptors to be had: every other file is written, the refused one
// left as it was, and no new file is left beside any.
TEST(Apply, ManyFilesOneRefused) {
    if (!runs_posix_program()) {
        GTEST_SKIP() << "--apply is POSIX only";
    }
    const scratch_folder files;
    const process_result result = files.run(R"(
        for i in $(seq 600); do
            c="/* $i */"; echo "x; $c" > f$i.c
            n="/* new */"; [ $i = 300 ] && n="/* 3 */ 0 /* 0 */"
            printf '{"file":"f%s.c","offset":3,"length":%s,"text":"%s","new_text":"%s"}\n' $i ${#c} "$c" "$n"
        done > edits.jsonl
        (ulimit -n 64 && "$1" --apply=edits.jsonl); s=$?
        cat f*.c | LC_ALL=C sort | uniq -c | sed 's/^ *//'; ls -A | grep -c ccomments-; exit $s)");
    EXPECT_EQ(result.err, "ccomments: f300.c: offset 3: the replacement would change the code\n");
    EXPECT_EQ(result.out, "1 x; /* 300 */\n599 x; /* new */\n0\n");
    EXPECT_EQ(result.status, 1);
}

// A record longer than the program reads at once, and a last line with no
// line end, are read whole.
TEST(Apply, LongRecordAndLastLineWithoutEnd) {
    if (!runs_posix_program()) {
        GTEST_SKIP() << "--apply is POSIX only";
    }
    const scratch_folder files;
    const std::string comment = "/*" + std::string(300000, 'a') + "*/";
    files.write("a.c", "x; " + comment + "\n");
    files.write("edits.jsonl", R"({"file":"a.c","offset":3,"length":)" + std::to_string(comment.size()) +
                                   R"(,"text":")" + comment + R"(","new_text":"/* b */"})");
    const process_result result = files.run("\"$1\" --apply=edits.jsonl && cat a.c");
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.out, "x; /* b */\n");
    EXPECT_EQ(result.status, 0);
}

// A file that cannot be replaced, in a folder that takes no new file, is
// named with the reason and left as it was; one whose edits are refused
// there is named for its refusal.
TEST(Apply, ReportsAFileThatCannotBeWritten) {
    if (!runs_posix_program()) {
        GTEST_SKIP() << "--apply is POSIX only";
    }
    const scratch_folder files;
    files.write("d/a.c", "x; /* a */\n");
    files.write("d/b.c", "x; /* a */\n");
    const process_result result = files.run(
        "chmod 555 d && [ ! -w d ] || { chmod 755 d; exit 77; }\n"
        "{ echo '{\"file\":\"d/a.c\",\"offset\":3,\"length\":7,\"text\":\"/* a */\",\"new_text\":\"/* b */\"}'\n"
        "  echo '{\"file\":\"d/b.c\",\"offset\":3,\"length\":7,\"text\":\"/* a */\",\"new_text\":\"/* b\"}'; } |\n"
        "\"$1\" --apply=-; s=$?; chmod 755 d; cat d/a.c d/b.c; ls -A d; exit $s");
    if (result.status == 77) {
        GTEST_SKIP() << "this user may write to any folder";
    }
    EXPECT_EQ(result.err,
              "ccomments: d/a.c: cannot make a file beside it: Permission denied\n"
              "ccomments: d/b.c: offset 3: the replacement would change the code\n");
    EXPECT_EQ(result.out, "x; /* a */\nx; /* a */\na.c\nb.c\n");
    EXPECT_EQ(result.status, 1);
}

}  // namespace
}  // namespace ccomments::testing
