#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "gameResult.h"
#include "taskManager.h"

// What no public call of the task manager shows (a friend of TaskManager).
class TaskManagerInspector {
public:
    explicit TaskManagerInspector(const TaskManager* manager) : m(manager) {}

    std::int32_t difficulty() const { return m->difficulty; }
    const GameResult& gameResult() const { return m->gameResult; }
    // Every live task by its id.
    const std::map<std::int32_t, Task*>& tasks() const { return m->tasks; }
    // Name and data of each removed file on record for restore tasks, oldest first.
    const std::vector<std::pair<std::string, std::int32_t>>& deletedData() const { return m->deletedData; }

private:
    const TaskManager* m;
};
