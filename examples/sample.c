/* sample.c: a small program with every kind of comment ccomments handles. */
#include <stdio.h>

// Line comments run to the end of their line.
static const char *greeting = "/* not a comment: inside a string */";
static const char slash = '/'; /* a quote inside a character literal: '"' */

int main(void)
{
    int answer = 42; // trailing comment
    printf("%s %c %d\n", greeting, slash, answer); /* block comments may
                                                      span several lines */
    printf("??/"// still in the string: ??/ is a backslash\n");
    return 0; /* trigraphs stay as written in comments: ??= ??( ??) */
}
