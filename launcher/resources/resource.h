// Resource identifiers of Varnel_Crewmark.
#define IDI_APP_ICON 101
