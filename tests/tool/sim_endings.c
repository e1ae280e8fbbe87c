/*
 * A program for `lptbus sim` that ends the way its argument says, once its
 * text is on the bench's display:
 *   exit          returns from main
 *   _exit         leaves through _exit, skipping the exit handlers
 *   loop          says "ready" and its process number on standard
 *                 output, then writes to the display for ever
 *   KILL, SEGV, ABRT, TERM
 *                 is ended by that signal
 *   fork          writes "parent"; a child it forks writes "child" on its
 *                 copy of the bench; the parent waits for the child
 * Before it ends it waits until the bench's snapshot of its report shows
 * its text (found through LPTBUS_BENCH's --report-file), so that what the
 * tool prints does not depend on how the machine schedules the bench.
 */
#define _POSIX_C_SOURCE 200809L /* nanosleep, fork */

#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <lptbus.h>

enum { EXIT_SETUP = 2, LOOKS = 2000, PATH_ROOM = 4096, ROW_1 = 0xC0 };
static const long LOOK_PERIOD_NS = 10000000L; /* 10 ms between looks at the snapshot */

/* The report file the tool gave the bench, or "" without one. */
static void report_file(char *path, size_t room)
{
    const char *words = getenv("LPTBUS_BENCH");
    const char *found = words != NULL ? strstr(words, "--report-file ") : NULL;
    size_t length;
    path[0] = '\0';
    if (found == NULL) return;
    found += strlen("--report-file ");
    length = strcspn(found, " ");
    if (length >= room) return;
    memcpy(path, found, length);
    path[length] = '\0';
}

static int file_holds(const char *path, const char *text)
{
    char content[PATH_ROOM];
    size_t got;
    FILE *file = fopen(path, "rb");
    if (file == NULL) return 0;
    got = fread(content, 1, sizeof content - 1, file);
    fclose(file);
    content[got] = '\0';
    return strstr(content, text) != NULL;
}

/* Until the snapshot beside the report shows the text (or a good while). */
static void wait_for_snapshot(const char *text)
{
    char path[PATH_ROOM];
    char snapshot[PATH_ROOM + 16];
    struct timespec pause = {0, 0};
    int look;
    report_file(path, sizeof path);
    if (path[0] == '\0') return;
    snprintf(snapshot, sizeof snapshot, "%s.snapshot", path);
    pause.tv_nsec = LOOK_PERIOD_NS;
    for (look = 0; look < LOOKS && !file_holds(snapshot, text); ++look) nanosleep(&pause, NULL);
}

static int end_by_signal(const char *name)
{
    if (strcmp(name, "KILL") == 0) raise(SIGKILL);
    if (strcmp(name, "SEGV") == 0) raise(SIGSEGV);
    if (strcmp(name, "TERM") == 0) raise(SIGTERM);
    if (strcmp(name, "ABRT") == 0) abort();
    return EXIT_SETUP;
}

static int fork_a_child(void)
{
    int status = 0;
    pid_t child;
    lcd_write_str("parent");
    fflush(NULL);
    child = fork();
    if (child == 0) {
        lcd_instr(ROW_1);
        lcd_write_str("child");
        exit(0);
    }
    waitpid(child, &status, 0);
    return 0;
}

int main(int argc, char **argv)
{
    const char *ending = argc > 1 ? argv[1] : "exit";
    unsigned count = 0;
    char digits[16];

    if (init_iic(0) == 0) return EXIT_SETUP;
    lcd_init();
    if (strcmp(ending, "fork") == 0) return fork_a_child();
    if (strcmp(ending, "loop") == 0) {
        lcd_write_str("looping");
        printf("ready %ld\n", (long)getpid());
        fflush(stdout);
        for (;;) {
            snprintf(digits, sizeof digits, "%u", count++);
            lcd_instr(ROW_1);
            lcd_write_str(digits);
        }
    }
    lcd_write_str("before the end");
    wait_for_snapshot("|before the end");
    if (strcmp(ending, "exit") == 0) return 0;
    if (strcmp(ending, "_exit") == 0) _exit(0);
    return end_by_signal(ending);
}
