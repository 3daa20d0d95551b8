#!/usr/bin/env python3
"""Writes commands.htm beside itself: one entry with the command's name as anchor per row of the desktop
program's command table (ui/main/command_table.cpp), so that What's This links land on their command."""

import html
import os
import re

HERE = os.path.dirname(os.path.abspath(__file__))
ROW = re.compile(r'CommandRow\{(.*?)\},\n', re.S)
STRING = r'"((?:[^"\\]|\\.)*)"'
MENUS = {"kProject": "Project", "kDatabase": "Project / Database", "kTask": "Task", "kProfile": "Profile",
         "kPicture": "Picture", "kWallpaper": "Picture / Set Wallpaper", "kView": "View", "kSort": "View / Sort",
         "kHelp": "Help", '""': "context menus and keys"}
RULES = {"Always": "always", "Idle": "while no download runs", "IdleTasksTab": "while no download runs and the "
         "project window shows Tasks", "TasksTab": "while the project window shows Tasks", "RemoveTask":
         "on Tasks, while no download runs, with a task selected", "Running": "while a download runs",
         "ProfilesTab": "while the project window shows Profiles", "RemoveProfile": "on Profiles, while no "
         "download runs, with a profile selected", "Editable": "with a picture shown, unless a download runs "
         "with automatic selection", "HasPicture": "with a picture shown", "PictureView": "while the Pictures "
         "or Search view is active", "Recent": "with recent projects, while no download runs"}


def unquote(text):
    return bytes(text, "ascii").decode("unicode_escape")


def main():
    with open(os.path.join(HERE, "..", "..", "ui", "main", "command_table.cpp"), encoding="utf-8") as source:
        code = source.read()
    items = []
    for row in ROW.findall(code):
        row = re.sub(r'QT_TRANSLATE_NOOP\("Command",\s*(' + STRING + r')\)', r"\1", row)
        def field(name, pattern=STRING, default=""):
            found = re.search(r"\." + name + r"\s*=\s*" + pattern, row)
            return found.group(1) if found else default
        name = field("name")
        title = unquote(field("menuText")).split("\t")[0].replace("&", "")
        prompt_text = "".join(unquote(part) for part in re.findall(STRING, field("prompt", r'((?:"(?:[^"\\]|\\.)*"\s*)+)')))
        description = prompt_text.split("\n")[0] or title
        key = field("key")
        key_text = f" <kbd>{html.escape(unquote(key))}</kbd>" if key else ""
        menu = field("menu", r'(\w+|"")')
        rule = field("rule", r"R::(\w+)")
        items.append(f'<h2 id="{name}">{html.escape(title)}{key_text}</h2>\n'
                     f'<p>{html.escape(description)}</p>\n'
                     f'<p class="where">Menu: {MENUS.get(menu, menu)}. Available {RULES[rule]}.</p>\n')
    page = ('<!DOCTYPE html>\n<html lang="en"><head><meta charset="utf-8"><title>Fotorake commands</title>'
            '<link rel="stylesheet" href="help.css"></head><body>\n<p><a href="index.htm">Contents</a></p>\n'
            '<h1>Commands</h1>\n' + "".join(items) + '</body></html>\n')
    with open(os.path.join(HERE, "commands.htm"), "w", encoding="utf-8") as out:
        out.write(page)


if __name__ == "__main__":
    main()
