// Which view the main list shows: the groups, or the PCs of one group.
#pragma once

enum class View { Groups, Pcs };
