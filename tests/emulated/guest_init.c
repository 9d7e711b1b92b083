/* The guest's whole user space: runs /run/program with the arguments in
   /run/arguments (each ends in a NUL byte), its standard output and error
   on the second serial port (raw, so its bytes reach the host file as
   written), then reports the exit status on the first port, where the
   kernel's messages go, and ends the emulator. */
#define _GNU_SOURCE
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/io.h>
#include <sys/mount.h>
#include <sys/reboot.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

enum { max_arguments = 4096 };

static int open_raw_serial(const char *path) {
    int fd = open(path, O_RDWR | O_NOCTTY);
    if (fd < 0)
        return -1;
    struct termios mode;
    if (tcgetattr(fd, &mode) == 0) {
        cfmakeraw(&mode);
        tcsetattr(fd, TCSANOW, &mode);
    }
    return fd;
}

static void report(int console, const char *text) {
    if (write(console, text, strlen(text)) < 0) {
        /* nowhere else to say it */
    }
    tcdrain(console);
}

static char **read_arguments(const char *program, char *buffer, size_t size) {
    static char *argv[max_arguments + 2];
    size_t count = 0;
    argv[count++] = (char *)program;
    int fd = open("/run/arguments", O_RDONLY);
    ssize_t length = fd < 0 ? 0 : read(fd, buffer, size - 1);
    if (fd >= 0)
        close(fd);
    for (ssize_t at = 0; at < length && count <= max_arguments;) {
        argv[count++] = buffer + at;
        at += (ssize_t)strlen(buffer + at) + 1;
    }
    argv[count] = NULL;
    return argv;
}

/* Bochs quits when the string "Shutdown" is written to port 0x8900; the
   ACPI power-off is the fallback for an emulator without that port. */
static void end_emulator(void) {
    sync();
    if (ioperm(0x8900, 1, 1) == 0)
        for (const char *c = "Shutdown"; *c != '\0'; ++c)
            outb((unsigned char)*c, 0x8900);
    reboot(RB_POWER_OFF);
}

static int run_program(int output) {
    static char buffer[1 << 20];
    pid_t child = fork();
    if (child == 0) {
        int in = open("/dev/null", O_RDONLY);
        dup2(in, 0);
        dup2(output, 1);
        dup2(output, 2);
        chdir("/");
        char **argv = read_arguments("/run/program", buffer, sizeof buffer);
        execv(argv[0], argv);
        dprintf(2, "guest init: cannot run /run/program: %s\n", strerror(errno));
        _exit(127);
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

int main(void) {
    mkdir("/dev", 0755);
    mount("devtmpfs", "/dev", "devtmpfs", 0, NULL);
    mkdir("/proc", 0755);
    mount("proc", "/proc", "proc", 0, NULL);
    /* The root is already a writable tmpfs: /tmp needs no file system of
       its own, which would hide the files given under it. */
    mkdir("/tmp", 01777);
    int console = open_raw_serial("/dev/ttyS0");
    int output = open_raw_serial("/dev/ttyS1");
    if (output < 0)
        output = console;
    report(console, "\nguest init: program starts\n");
    int status = run_program(output);
    tcdrain(output);
    char line[64];
    snprintf(line, sizeof line, "\nguest init: exit status %d\n", status);
    report(console, line);
    end_emulator();
    return 0;
}
