// Hard cases for .ci/clang-lexer: each is lexed by clang and by ccomments
// --std=c++20 and --std=c17, and their comments must agree. Not a program:
// only its tokens matter.
#include <sys//types.h>  // a header name holds no comment
#include_next <a/*b>
#import <c//d>
#if __has_include(<e//f>) // after the header name
#endif
#  include /* before */ <g//h>
#include <no closing // a comment after all
/* leading */ #include <i//j>
x #include <k//l> // not a directive
%:include <m//n> // a directive after the digraph of "#"
 %: import <o//p>
#define M <m//n> // not a header name
#define HAS __has_include(<q//r>) // nor outside an #if line
#ifdef __has_include(<s//t>)
#endif
#if 1 // the #if line ends here
__has_include(<u//v>)
#endif
int v[6 //* in C89 a slash, then a block comment */ 2];
int u = 1\u00e9'0; /* after a universal character name in a number */
#inc\
lude <o//p> // spliced directive name
int digits = 0x1'0000; /* after digit separators */
int more = 1'000'000 + 0b1010'1010 + 1e+1'0; // and after an exponent
int letters = 1e+a'0 + 1.a'0 + 1.e'0; /* letters go on a number: separators after them */
int words = u8'/' + $1'/' + x.a'/'; /* after an identifier a quote opens a literal */
int chars = 'a' + '\'' + '\\'; /* after escapes */
char quote = '"'; // a quote in a character literal
const char* s1 = "/* no comment */"; // after a string
const char* s2 = "unterminated /* no comment
/* after an unterminated string */
const char* r1 = R"(a ' " // no)"; // after a raw string
const char* r2 = R"xyz(a )" )xyz" // still inside )xyz"; /* after a delimited raw string */
const char* r3 = u8R"(//)" uR"(//)" UR"(//)" LR"(//)"; // after prefixed raw strings
const char* r4 = R"(a\
)"; // a backslash newline kept in a raw string
const char* r5 = xR"(" // not a raw string )"; // after
// a line comment \
spliced into the next line
// a line comment with a splice after spaces \   
still the comment
/\
* a block comment opened through a splice *\
/
/\
\
/ a line comment opened through two splices
int spliced_before = 1; \
// a comment after a splice
/* stars **/ /**/ /*/ still open */
int after = 1; // ??/
not a trigraph splice in C++17 on, a splice in C17
int trigraph = 0 ??= 1; /* ??/ */
"??/" /* inside or outside a string, by trigraphs */ "
/* end */
// a CR LF line
int crlf; /* c */
// \
 spliced by CR LF
