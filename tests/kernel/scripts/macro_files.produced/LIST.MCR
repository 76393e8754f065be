* loading LIST.MCR
nlist
{AA
PF 'a1'
PF 'a2'
}
{BB
PF 'b'
}
{Q
EXIT %0
}
list
* load end
