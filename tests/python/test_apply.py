"""apply_edits over the C++ library: edits made where the code stays as it
was, refused with the offset and reason where it would not, under the rules
given."""

import subprocess
import sys

import ccomments
import pytest


def test_translates_every_comment_and_keeps_the_code():
    data = b'char *s = "/* tea */"; /* tea */ int t; // tea\nint u;\n'
    comments = ccomments.find_comments(data)
    result = ccomments.apply_edits(data, [(c, c.text.replace(b"tea", "th\u00e9".encode())) for c in comments])
    assert result == 'char *s = "/* tea */"; /* th\u00e9 */ int t; // th\u00e9\nint u;\n'.encode()
    assert [c.text for c in ccomments.find_comments(result)] == [b"/* th\xc3\xa9 */", b"// th\xc3\xa9\n"]


def test_str_input_and_new_text():
    comment = ccomments.find_comments("a; /* x */")[0]
    assert ccomments.apply_edits("a; /* x */", [(comment, "/* \u00e9 */")]) == "a; /* \u00e9 */".encode()


@pytest.mark.parametrize(
    "data, new_text, offset, reason",
    [
        (b"a /* x */ b", b"/* y */ c /* z */", 2, "the replacement would change the code"),
        (b"a; // x\nb;", b"// y\nc;\n", 3, "the replacement would change the code"),
        (b"a/**/b", b"", 1, "removing the comment would join the code on either side"),
        (b"a; // x\nb;", b"", 3, "removing a line comment would join its line to the next"),
    ],
)
def test_refusals_name_the_edit(data, new_text, offset, reason):
    comment = ccomments.find_comments(data)[0]
    with pytest.raises(ccomments.EditRefused) as refused:
        ccomments.apply_edits(data, [(comment, new_text)])
    assert (refused.value.offset, refused.value.reason) == (offset, reason)
    assert str(refused.value) == f"offset {offset}: {reason}"


def test_a_comment_read_from_other_bytes_is_refused():
    comment = ccomments.find_comments(b"a /* old */")[0]
    with pytest.raises(ccomments.EditRefused, match="other bytes"):
        ccomments.apply_edits(b"a /* new */", [(comment, b"/* x */")])


def test_rules_follow_std():
    data = b"// x\\\ny\nz;\n"
    spliced = ccomments.find_comments(data, std="c17")[0]
    assert spliced.text == b"// x\\\ny\n"
    assert ccomments.apply_edits(data, [(spliced, b"// w\n")], std="c17") == b"// w\nz;\n"
    with pytest.raises(ccomments.EditRefused, match="bytes long"):
        ccomments.apply_edits(data, [(spliced, b"// w\n")])
    with pytest.raises(ValueError, match="unknown standard"):
        ccomments.apply_edits(data, [], std="c16")


def test_file_edited_in_place_keeps_mode_and_link(tmp_path):
    (tmp_path / "d").mkdir()
    source = tmp_path / "d" / "a.c"
    source.write_bytes(b"int a; /* old */\n")
    source.chmod(0o751)
    link = tmp_path / "link.c"
    link.symlink_to(source)
    edits = [(c, b"/* new, longer */") for c in ccomments.scan_file(link)]
    ccomments.apply_file_edits(link, edits)
    assert source.read_bytes() == b"int a; /* new, longer */\n"
    assert link.is_symlink() and (source.stat().st_mode & 0o7777) == 0o751
    assert sorted(p.name for p in (tmp_path / "d").iterdir()) == ["a.c"]


def test_refused_file_is_left_as_it_was(tmp_path):
    source = tmp_path / "a.c"
    source.write_bytes(b"a/**/b\n")
    edits = [(c, b"") for c in ccomments.scan_file(source)]
    with pytest.raises(ccomments.EditRefused, match="join"):
        ccomments.apply_file_edits(source, edits)
    assert source.read_bytes() == b"a/**/b\n"
    assert [p.name for p in tmp_path.iterdir()] == ["a.c"]


def test_file_changed_since_its_comments_were_read_is_refused(tmp_path):
    source = tmp_path / "a.c"
    source.write_bytes(b"a; /* one */\n")
    edits = [(c, b"/* two */") for c in ccomments.scan_file(source)]
    source.write_bytes(b"a; /* eno */\n")
    with pytest.raises(ccomments.EditRefused, match="other bytes"):
        ccomments.apply_file_edits(source, edits)
    assert source.read_bytes() == b"a; /* eno */\n"


def run_example(program, examples, tmp_path, script, argument, source):
    """ccomments --json over a.c, through the example, into ccomments
    --apply: a.c's bytes after."""
    path = tmp_path / "a.c"
    path.write_bytes(source)
    records = subprocess.run([program, "--json", "a.c"], cwd=tmp_path, check=True, capture_output=True).stdout
    edits = subprocess.run(
        [sys.executable, str(examples / script), str(argument)], input=records, check=True, capture_output=True
    ).stdout
    subprocess.run([program, "--apply=-"], cwd=tmp_path, input=edits, check=True)
    return path.read_bytes()


def test_translation_example_changes_only_comments(program, examples, tmp_path):
    (tmp_path / "words.tsv").write_text("tea\tth\u00e9\nbread\tpain\n", encoding="utf-8")
    source = b'char *tea = "tea"; /* tea and bread */ int bread; // tea\n'
    assert run_example(program, examples, tmp_path, "translate_comments.py", tmp_path / "words.tsv", source) == (
        'char *tea = "tea"; /* th\u00e9 and pain */ int bread; // th\u00e9\n'.encode()
    )


def test_spelling_example_fixes_only_comments(program, examples, tmp_path):
    (tmp_path / "dictionary.txt").write_text("recieve->receive\nteh->the\nang->and, anger,\n", encoding="utf-8")
    source = b'int recieve; /* Recieve teh ang */ char *s = "recieve"; // recieve\n'
    assert run_example(program, examples, tmp_path, "fix_comment_spelling.py", tmp_path / "dictionary.txt", source) == (
        b'int recieve; /* Receive the ang */ char *s = "recieve"; // receive\n'
    )
