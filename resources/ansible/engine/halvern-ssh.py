# ssh as Halvern's Ansible runs start it: the PC's answer and ssh's own words
# on one stream, standard error, in the order they came, as Halvern's own
# tool reads them (Ansible keeps only standard error of a connection that
# ends with 255); and ssh ended after the PC's time limit, which a last line
# with the call's mark then tells.
import os
import signal
import subprocess
import sys

LIMIT = int(sys.argv[1])
MARK = os.environ.get('HALVERN_EVENTS_MARK', '')


def main():
    # An end of the run reaches ssh as it reaches this process.
    signal.signal(signal.SIGINT, signal.SIG_DFL)
    signal.signal(signal.SIGTERM, signal.SIG_DFL)
    try:
        child = subprocess.Popen(['ssh'] + sys.argv[2:], stdout=2, stderr=2)
    except OSError as error:
        sys.stderr.write('ssh: %s\n' % error.strerror)
        return 255
    try:
        status = child.wait(timeout=LIMIT)
    except subprocess.TimeoutExpired:
        child.kill()
        child.wait()
        sys.stderr.write('\nhalvern-ssh-timed-out %s\n' % MARK)
        sys.stderr.flush()
        return 255
    return 255 if status < 0 else status


sys.exit(main())
