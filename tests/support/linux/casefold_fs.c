/*
 * A FUSE file system for the tests that stands in for a FAT-formatted stick
 * as the Linux kernel's FAT driver (vfat) serves it, on the two points of its
 * name rules that decide what a save keeps:
 *
 *  - a lookup ignores letter case: any spelling of a name finds the one
 *    entry ("msg.ok", "MSG.OK" and "Msg.Ok" are one file), and a listing
 *    shows each entry once, in the spelling it was made with;
 *  - a new entry takes the spelling it is made with, and a rename that
 *    replaces an existing file keeps the existing entry and its spelling:
 *    renaming "x.tmp" to "msg.ok" over "MSG.OK" leaves "MSG.OK" in the
 *    listing, with the new contents (the driver attaches the new file at the
 *    old entry's place). A rename of an entry to another spelling of its own
 *    name changes the spelling.
 *
 * Like FAT it has no links (hard or symbolic) and no unnamed temporary
 * files. Everything else passes through to a backing folder on an ordinary
 * file system, which only ever holds one spelling of a name.
 *
 * Usage: kestovan-casefold-fs BACKING MOUNTPOINT SECONDS
 * It runs in the foreground, single-threaded, and unmounts itself after
 * SECONDS at the latest (a test that stops half way leaves no mount behind).
 */
#define FUSE_USE_VERSION 31
#define _GNU_SOURCE

#include <fuse.h>

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdint.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/time.h>
#include <unistd.h>

static char g_backing[PATH_MAX];

/* The entry of the backing folder dir whose name equals name without regard
 * to (ASCII) letter case, the exact spelling first, into out. 1 when found. */
static int match_in(const char *dir, const char *name, char *out, size_t size)
{
    char exact[PATH_MAX];
    struct stat st;
    if (snprintf(exact, sizeof exact, "%s/%s", dir, name) >= (int)sizeof exact)
        return 0;
    if (lstat(exact, &st) == 0) {
        snprintf(out, size, "%s", name);
        return 1;
    }
    DIR *d = opendir(dir);
    if (!d)
        return 0;
    int found = 0;
    struct dirent *e;
    while ((e = readdir(d)) != NULL) {
        if (strcmp(e->d_name, ".") == 0 || strcmp(e->d_name, "..") == 0)
            continue;
        if (strcasecmp(e->d_name, name) == 0) {
            snprintf(out, size, "%s", e->d_name);
            found = 1;
            break;
        }
    }
    closedir(d);
    return found;
}

/* The backing path of the mounted path: every part looked up without regard
 * to letter case; a last part that matches nothing keeps its spelling (a new
 * entry), a missing folder part gives -ENOENT. *exists tells whether the last
 * part was found. */
static int resolve(const char *path, char *out, int *exists)
{
    char rest[PATH_MAX];
    snprintf(out, PATH_MAX, "%s", g_backing);
    snprintf(rest, sizeof rest, "%s", path);
    *exists = 1;
    char *save = NULL;
    char *part = strtok_r(rest, "/", &save);
    while (part) {
        char *next = strtok_r(NULL, "/", &save);
        char spelled[NAME_MAX + 1];
        const int found = match_in(out, part, spelled, sizeof spelled);
        if (!found && next)
            return -ENOENT;
        const size_t len = strlen(out);
        if (len + 1 + strlen(found ? spelled : part) >= PATH_MAX)
            return -ENAMETOOLONG;
        out[len] = '/';
        strcpy(out + len + 1, found ? spelled : part);
        if (!found)
            *exists = 0;
        part = next;
    }
    return 0;
}

/* The backing folder of the mounted path's parent and the last part. */
static int resolve_parent(const char *path, char *dir, char *name)
{
    char parent[PATH_MAX];
    snprintf(parent, sizeof parent, "%s", path);
    char *slash = strrchr(parent, '/');
    if (!slash)
        return -EINVAL;
    snprintf(name, NAME_MAX + 1, "%s", slash + 1);
    *slash = '\0';
    int exists = 0;
    const int r = resolve(parent[0] ? parent : "/", dir, &exists);
    if (r != 0)
        return r;
    return exists ? 0 : -ENOENT;
}

static int cf_getattr(const char *path, struct stat *st, struct fuse_file_info *fi)
{
    if (fi)
        return fstat((int)fi->fh, st) == 0 ? 0 : -errno;
    char real[PATH_MAX];
    int exists = 0;
    const int r = resolve(path, real, &exists);
    if (r != 0)
        return r;
    if (!exists)
        return -ENOENT;
    return lstat(real, st) == 0 ? 0 : -errno;
}

static int cf_opendir(const char *path, struct fuse_file_info *fi)
{
    char real[PATH_MAX];
    int exists = 0;
    const int r = resolve(path, real, &exists);
    if (r != 0)
        return r;
    DIR *d = opendir(real);
    if (!d)
        return -errno;
    fi->fh = (uint64_t)(uintptr_t)d;
    return 0;
}

/* Every entry as the backing folder spells it: one spelling of each name. */
static int cf_readdir(const char *path, void *buf, fuse_fill_dir_t fill, off_t offset, struct fuse_file_info *fi,
                      enum fuse_readdir_flags flags)
{
    (void)path;
    (void)offset;
    (void)flags;
    DIR *d = (DIR *)(uintptr_t)fi->fh;
    rewinddir(d);
    struct dirent *e;
    while ((e = readdir(d)) != NULL) {
        if (fill(buf, e->d_name, NULL, 0, 0))
            break;
    }
    return 0;
}

static int cf_releasedir(const char *path, struct fuse_file_info *fi)
{
    (void)path;
    closedir((DIR *)(uintptr_t)fi->fh);
    return 0;
}

static int cf_open(const char *path, struct fuse_file_info *fi)
{
    char real[PATH_MAX];
    int exists = 0;
    const int r = resolve(path, real, &exists);
    if (r != 0)
        return r;
    const int fd = open(real, fi->flags & ~O_NOFOLLOW);
    if (fd < 0)
        return -errno;
    fi->fh = (uint64_t)fd;
    return 0;
}

static int cf_create(const char *path, mode_t mode, struct fuse_file_info *fi)
{
    char real[PATH_MAX];
    int exists = 0;
    const int r = resolve(path, real, &exists);
    if (r != 0)
        return r;
    if (exists && (fi->flags & O_EXCL))
        return -EEXIST;
    const int fd = open(real, fi->flags | O_CREAT, mode);
    if (fd < 0)
        return -errno;
    fi->fh = (uint64_t)fd;
    return 0;
}

static int cf_read(const char *path, char *buf, size_t size, off_t offset, struct fuse_file_info *fi)
{
    (void)path;
    const ssize_t n = pread((int)fi->fh, buf, size, offset);
    return n < 0 ? -errno : (int)n;
}

static int cf_write(const char *path, const char *buf, size_t size, off_t offset, struct fuse_file_info *fi)
{
    (void)path;
    const ssize_t n = pwrite((int)fi->fh, buf, size, offset);
    return n < 0 ? -errno : (int)n;
}

static int cf_release(const char *path, struct fuse_file_info *fi)
{
    (void)path;
    close((int)fi->fh);
    return 0;
}

static int cf_fsync(const char *path, int datasync, struct fuse_file_info *fi)
{
    (void)path;
    const int r = datasync ? fdatasync((int)fi->fh) : fsync((int)fi->fh);
    return r == 0 ? 0 : -errno;
}

static int cf_fsyncdir(const char *path, int datasync, struct fuse_file_info *fi)
{
    (void)path;
    (void)datasync;
    (void)fi;
    return 0;
}

static int cf_truncate(const char *path, off_t size, struct fuse_file_info *fi)
{
    if (fi)
        return ftruncate((int)fi->fh, size) == 0 ? 0 : -errno;
    char real[PATH_MAX];
    int exists = 0;
    const int r = resolve(path, real, &exists);
    if (r != 0)
        return r;
    return truncate(real, size) == 0 ? 0 : -errno;
}

static int cf_unlink(const char *path)
{
    char real[PATH_MAX];
    int exists = 0;
    const int r = resolve(path, real, &exists);
    if (r != 0)
        return r;
    return unlink(real) == 0 ? 0 : -errno;
}

static int cf_mkdir(const char *path, mode_t mode)
{
    char real[PATH_MAX];
    int exists = 0;
    const int r = resolve(path, real, &exists);
    if (r != 0)
        return r;
    if (exists)
        return -EEXIST;
    return mkdir(real, mode) == 0 ? 0 : -errno;
}

static int cf_rmdir(const char *path)
{
    char real[PATH_MAX];
    int exists = 0;
    const int r = resolve(path, real, &exists);
    if (r != 0)
        return r;
    return rmdir(real) == 0 ? 0 : -errno;
}

static int cf_rename(const char *from, const char *to, unsigned int flags)
{
    if (flags & RENAME_EXCHANGE)
        return -EINVAL; /* FAT cannot exchange two entries */
    char source[PATH_MAX];
    int exists = 0;
    int r = resolve(from, source, &exists);
    if (r != 0)
        return r;
    if (!exists)
        return -ENOENT;
    char dir[PATH_MAX];
    char name[NAME_MAX + 1];
    if ((r = resolve_parent(to, dir, name)) != 0)
        return r;
    char spelled[NAME_MAX + 1];
    char target[PATH_MAX + NAME_MAX + 2];
    if (match_in(dir, name, spelled, sizeof spelled)) {
        snprintf(target, sizeof target, "%s/%s", dir, spelled);
        if (strcmp(target, source) == 0) {
            /* Another spelling of the entry's own name: the spelling changes. */
            snprintf(target, sizeof target, "%s/%s", dir, name);
        } else {
            if (flags & RENAME_NOREPLACE)
                return -EEXIST;
            /* The existing entry stays where it is, spelled as it was, and
             * now holds the renamed file. */
        }
    } else if (snprintf(target, sizeof target, "%s/%s", dir, name) >= (int)sizeof target) {
        return -ENAMETOOLONG;
    }
    return rename(source, target) == 0 ? 0 : -errno;
}

static int cf_link(const char *from, const char *to)
{
    (void)from;
    (void)to;
    return -EPERM;
}

static int cf_symlink(const char *target, const char *path)
{
    (void)target;
    (void)path;
    return -EPERM;
}

static int cf_chmod(const char *path, mode_t mode, struct fuse_file_info *fi)
{
    if (fi)
        return fchmod((int)fi->fh, mode) == 0 ? 0 : -errno;
    char real[PATH_MAX];
    int exists = 0;
    const int r = resolve(path, real, &exists);
    if (r != 0)
        return r;
    return chmod(real, mode) == 0 ? 0 : -errno;
}

static int cf_chown(const char *path, uid_t uid, gid_t gid, struct fuse_file_info *fi)
{
    (void)path;
    (void)uid;
    (void)gid;
    (void)fi;
    return 0; /* FAT keeps no owners: every file belongs to the mounting user */
}

static int cf_utimens(const char *path, const struct timespec tv[2], struct fuse_file_info *fi)
{
    if (fi)
        return futimens((int)fi->fh, tv) == 0 ? 0 : -errno;
    char real[PATH_MAX];
    int exists = 0;
    const int r = resolve(path, real, &exists);
    if (r != 0)
        return r;
    return utimensat(AT_FDCWD, real, tv, AT_SYMLINK_NOFOLLOW) == 0 ? 0 : -errno;
}

static int cf_statfs(const char *path, struct statvfs *st)
{
    (void)path;
    return statvfs(g_backing, st) == 0 ? 0 : -errno;
}

static int cf_access(const char *path, int mask)
{
    char real[PATH_MAX];
    int exists = 0;
    const int r = resolve(path, real, &exists);
    if (r != 0)
        return r;
    if (!exists)
        return -ENOENT;
    return access(real, mask) == 0 ? 0 : -errno;
}

static void *cf_init(struct fuse_conn_info *conn, struct fuse_config *cfg)
{
    (void)conn;
    /* The inode numbers of the backing folder, so that every spelling of a
     * name shows one file (as on FAT). Nothing is cached by the kernel: its
     * name cache matches letter case exactly, FAT's does not. */
    cfg->use_ino = 1;
    cfg->hard_remove = 1;
    cfg->nullpath_ok = 1;
    cfg->entry_timeout = 0;
    cfg->attr_timeout = 0;
    cfg->negative_timeout = 0;
    return NULL;
}

static const struct fuse_operations kOperations = {
    .init = cf_init,
    .getattr = cf_getattr,
    .opendir = cf_opendir,
    .readdir = cf_readdir,
    .releasedir = cf_releasedir,
    .open = cf_open,
    .create = cf_create,
    .read = cf_read,
    .write = cf_write,
    .release = cf_release,
    .fsync = cf_fsync,
    .fsyncdir = cf_fsyncdir,
    .truncate = cf_truncate,
    .unlink = cf_unlink,
    .mkdir = cf_mkdir,
    .rmdir = cf_rmdir,
    .rename = cf_rename,
    .link = cf_link,
    .symlink = cf_symlink,
    .chmod = cf_chmod,
    .chown = cf_chown,
    .utimens = cf_utimens,
    .statfs = cf_statfs,
    .access = cf_access,
};

static struct fuse *g_fuse;

/* The time limit ends the loop as an unmount does; the request being read is
 * interrupted (the handler does not restart it). */
static void on_alarm(int sig)
{
    (void)sig;
    fuse_exit(g_fuse);
}

int main(int argc, char *argv[])
{
    if (argc != 4) {
        fprintf(stderr, "usage: %s BACKING MOUNTPOINT SECONDS\n", argv[0]);
        return 2;
    }
    if (!realpath(argv[1], g_backing)) {
        perror(argv[1]);
        return 2;
    }
    const long seconds = strtol(argv[3], NULL, 10);
    if (seconds <= 0) {
        fprintf(stderr, "the time limit must be a positive number of seconds\n");
        return 2;
    }
    char *options[] = {argv[0], "-o", "fsname=casefold,subtype=casefold", NULL};
    struct fuse_args args = FUSE_ARGS_INIT(3, options);
    umask(0);
    g_fuse = fuse_new(&args, &kOperations, sizeof kOperations, NULL);
    if (!g_fuse)
        return 1;
    if (fuse_mount(g_fuse, argv[2]) != 0) {
        fuse_destroy(g_fuse);
        return 1;
    }
    int status = 1;
    if (fuse_set_signal_handlers(fuse_get_session(g_fuse)) == 0) {
        struct sigaction alarmAction;
        memset(&alarmAction, 0, sizeof alarmAction);
        alarmAction.sa_handler = on_alarm;
        sigemptyset(&alarmAction.sa_mask);
        sigaction(SIGALRM, &alarmAction, NULL);
        alarm((unsigned)seconds);
        status = fuse_loop(g_fuse) < 0 ? 1 : 0;
        fuse_remove_signal_handlers(fuse_get_session(g_fuse));
    }
    fuse_unmount(g_fuse);
    fuse_destroy(g_fuse);
    return status;
}
