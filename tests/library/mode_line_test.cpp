// The first lines that make -r take a file with no extension: Emacs mode
// lines and Vim modelines, as those editors read them, and lines that look
// like them but are not.

#include <gtest/gtest.h>

#include <string>

#include <ccomments/file_names.hpp>

namespace ccomments::testing {
namespace {

struct mode_line_case {
    const char* start;  // a file's first bytes
    bool declares;
};

class ModeLine : public ::testing::TestWithParam<mode_line_case> {};

TEST_P(ModeLine, DeclaresCOrCppAsTheEditorsRead) {
    EXPECT_EQ(declares_c_or_cpp(GetParam().start), GetParam().declares) << GetParam().start;
}

INSTANTIATE_TEST_SUITE_P(
    Lines, ModeLine,
    ::testing::Values(
        // Emacs: the mode alone, any case, spaces or none; or a mode variable.
        mode_line_case{"// <vector> -*- C++ -*-\n", true}, mode_line_case{"/* -*- c -*- */", true},
        mode_line_case{"//-*-C++-*-", true}, mode_line_case{"// -*- ObjC -*-", true},
        mode_line_case{"/* -*- Mode: C; tab-width: 8 -*- */", true},
        mode_line_case{"// -*- coding: utf-8; mode: c++ -*-", true},
        mode_line_case{"// -*- Python -*-", false}, mode_line_case{"// -*- c++; coding: utf-8 -*-", false},
        mode_line_case{"// -*- mode: python; c: 1 -*-", false}, mode_line_case{"// -*- C++", false},
        mode_line_case{"// -*- c++-mode -*-", false},
        // Vim: ft or filetype, the last one set, in either form.
        mode_line_case{"// vim: ft=cpp", true}, mode_line_case{"vim:ft=c", true},
        mode_line_case{"/* vi: set filetype=c: */", true}, mode_line_case{"// vim: set ts=4 ft=objcpp :", true},
        mode_line_case{"# ex: ft=cpp", true}, mode_line_case{"// Vim: set ft=cpp:", true},
        mode_line_case{"// vim: ft=cpp.doxygen", true}, mode_line_case{"// vim: ts=4:ft=c:sw=4", true},
        mode_line_case{"// vim: ft=cpp ft=python", false}, mode_line_case{"// vim: ft=python", false},
        mode_line_case{"// vim: set ft=cpp", false},  // "set" needs its closing ':'
        mode_line_case{"// Vim: ft=cpp", false},      // "Vim:" only before "set"
        mode_line_case{"ex: ft=cpp", false},          // "ex:" not first on the line
        mode_line_case{"// vim600: set ft=cpp:", true}, mode_line_case{"// vim>703: ft=c", true},
        mode_line_case{"// vim<8: ft=c", true}, mode_line_case{"// vim=801:ft=c", true},
        mode_line_case{"// vim<: ft=c", false}, mode_line_case{"// vim6x: ft=c", false},
        mode_line_case{"// avim: ft=cpp", false}, mode_line_case{"// vim: ft=CPP", false},
        // The first line only.
        mode_line_case{"#!/bin/sh\n// -*- C++ -*-\n", false}, mode_line_case{"\n// vim: ft=c", false},
        mode_line_case{"// -*- C++ -*-\r\n", true}, mode_line_case{"", false}));

}  // namespace
}  // namespace ccomments::testing
