# Halvern's reading of a play: one JSON line on standard output for every
# event of a host, written the moment Ansible has it, each line with the
# mark of the call (HALVERN_EVENTS_MARK), so that nothing else on standard
# output can pass for one. A PC's answer is kept to its first and last
# 64 KiB, as Halvern's own tool keeps it.
from __future__ import absolute_import, division, print_function
__metaclass__ = type

DOCUMENTATION = '''
    name: halvern_events
    type: stdout
    short_description: One JSON line per host event, for Halvern
    description:
        - Prints the hosts of each play, then one line per host result as it arrives.
    requirements:
        - Set as the stdout callback by Halvern
'''

import json
import os
import sys

from ansible.plugins.callback import CallbackBase

KEEP = 64 * 1024


def bounded(text):
    """The first KEEP characters and the whole lines of the last KEEP."""
    if text is None:
        return ''
    if not isinstance(text, str):
        text = str(text)
    if len(text) <= 2 * KEEP:
        return text
    tail = text[-KEEP:]
    cut = tail.find('\n')
    if cut >= 0:
        tail = tail[cut + 1:]
    return text[:KEEP] + '\n' + tail


class CallbackModule(CallbackBase):
    CALLBACK_VERSION = 2.0
    CALLBACK_TYPE = 'stdout'
    CALLBACK_NAME = 'halvern_events'

    def __init__(self, *args, **kwargs):
        super(CallbackModule, self).__init__(*args, **kwargs)
        self._mark = os.environ.get('HALVERN_EVENTS_MARK', '')

    def _say(self, event, **fields):
        fields['halvern'] = self._mark
        fields['event'] = event
        sys.stdout.write(json.dumps(fields, ensure_ascii=True, default=str) + '\n')
        sys.stdout.flush()

    def v2_playbook_on_play_start(self, play):
        hosts = None
        try:
            inventory = play.get_variable_manager()._inventory
            hosts = [host.get_name() for host in inventory.get_hosts(play.hosts)]
        except Exception:
            pass
        self._say('play', hosts=hosts)

    def _result(self, event, result):
        answer = result._result
        fields = {'host': result._host.get_name(), 'task': result._task.get_name()}
        if 'rc' in answer:
            fields['rc'] = answer.get('rc')
        for key in ('stdout', 'stderr', 'msg'):
            if key in answer:
                fields[key] = bounded(answer.get(key))
        # A task over a loop (the wake-up's packets) says why in the item
        # that failed, not in its own words.
        for item in answer.get('results') or []:
            if isinstance(item, dict) and (item.get('failed') or item.get('unreachable')):
                if item.get('msg'):
                    fields['msg'] = bounded(item.get('msg'))
                break
        self._say(event, **fields)

    def v2_runner_on_ok(self, result):
        self._result('ok', result)

    def v2_runner_on_failed(self, result, ignore_errors=False):
        self._result('failed', result)

    def v2_runner_on_unreachable(self, result):
        self._result('unreachable', result)

    def v2_runner_on_skipped(self, result):
        self._result('skipped', result)

    def v2_playbook_on_stats(self, stats):
        self._say('end')
